#pragma once
// The simulated flash loader on a pty published as COMn, fed by a lean pump:
// one blocking read of the master after the other, so the phone's side costs
// what a device on the line would, and the figure is the host's.

#include <filesystem>
#include <memory>
#include <thread>

#include "phonesim/FlashLoaderPhone.h"

namespace bench {

class PtyPhone {
public:
    explicit PtyPhone(std::shared_ptr<vrdn::phonesim::FlashLoaderPhone> phone);
    ~PtyPhone();
    PtyPhone(const PtyPhone &) = delete;
    PtyPhone &operator=(const PtyPhone &) = delete;

    // Opens the pty, publishes comDir/COMn and starts the pump.
    bool Publish(const std::filesystem::path &comDir, int number);

private:
    void Pump();

    std::shared_ptr<vrdn::phonesim::FlashLoaderPhone> phone_;
    int master_ = -1;
    int slave_ = -1;
    std::thread pump_;
};

} // namespace bench
