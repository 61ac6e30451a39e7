#pragma once
// A phone's greeting that goes out once the host has set up its line (raw
// mode) and a short pause has let its queue drop pass; stopped and joined
// when the line goes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "phonesim/Link.h"

namespace vrdn::phonesim {

class GreetingThread {
public:
    GreetingThread() = default;
    ~GreetingThread() { Stop(); }
    GreetingThread(const GreetingThread &) = delete;
    GreetingThread &operator=(const GreetingThread &) = delete;

    // Sends bytes over link after the host's set-up on lineFd plus pause;
    // nothing when bytes is empty.
    void Start(Link &link, int lineFd, std::vector<uint8_t> bytes, std::chrono::milliseconds pause);
    void Stop();

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace vrdn::phonesim
