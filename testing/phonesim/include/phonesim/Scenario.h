#pragma once
// Scripted device scenarios: arrivals, removals and re-enumerations of
// simulated phones, with the mode each shows. In-process tests hand in the
// fake device event source, and each step injects its event; without one the
// COM folder itself carries the news (the real source watches it).

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phonesim/FakeUsbPhone.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/platform/fake_device_event_source.h"

namespace vrdn::phonesim {

class Scenario {
public:
    // Boot device values a COM phone answers with.
    static constexpr int kBootRom = 0;
    static constexpr int kProgram = 3;

    // events may be null; comDir is the test's VRDN_COM_DIR.
    Scenario(std::shared_ptr<platform::FakeDeviceEventSource> events, std::filesystem::path comDir);
    ~Scenario(); // waits for delayed steps
    Scenario(const Scenario &) = delete;
    Scenario &operator=(const Scenario &) = delete;

    // A COM phone arrives: new pty for side, published as COMn with the
    // description, boot device answer set, arrival injected. Null on failure.
    std::shared_ptr<PtyTransport> ArriveCom(int number, std::shared_ptr<PhoneSide> side, int bootDevice,
                                            const std::string &description = PtyTransport::kPhoneDescription);
    // The COM phone leaves: removal injected, entry removed, line hung up.
    void LeaveCom(const std::shared_ptr<PtyTransport> &phone);
    // Leave, wait delay, arrive again on the same number as a new phone.
    // Runs on the scenario's thread; the new transport goes to onArrived.
    void ReenumerateCom(std::shared_ptr<PtyTransport> phone, std::chrono::milliseconds delay,
                        std::shared_ptr<PhoneSide> side, int bootDevice,
                        std::function<void(std::shared_ptr<PtyTransport>)> onArrived = {});

    // A USB phone arrives or leaves under guid (plug + interface event).
    void ArriveUsb(FakeUsbPhone &phone, const std::string &guid);
    void LeaveUsb(FakeUsbPhone &phone, const std::string &guid);
    // Leave, wait delay, come back with identity (other product or revision)
    // and side. Runs on the scenario's thread.
    void ReenumerateUsb(FakeUsbPhone &phone, const std::string &guid, std::chrono::milliseconds delay,
                        const FakeUsbPhone::Identity &identity, std::shared_ptr<PhoneSide> side);

    // Runs step on the scenario's thread after delay (steps run in order).
    void After(std::chrono::milliseconds delay, std::function<void()> step);
    // Waits until every delayed step has run.
    void Finish();

private:
    void Worker();

    std::shared_ptr<platform::FakeDeviceEventSource> events_;
    std::filesystem::path comDir_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> steps_;
    std::vector<std::shared_ptr<PtyTransport>> phones_; // every COM phone stays alive with the scenario
    size_t running_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace vrdn::phonesim
