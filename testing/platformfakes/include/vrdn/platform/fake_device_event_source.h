#pragma once
// A device event source that tests feed with Inject; switches make Start or
// Register fail, and Unregister and Quit are recorded.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "vrdn/platform/device_event_source.h"

namespace vrdn::platform {

class FakeDeviceEventSource : public DeviceEventSource {
public:
    bool Start() override;
    bool Register(const std::string &classGuid) override;
    void Unregister() override;
    bool Wait(DeviceEvent *event) override;
    WaitResult WaitFor(DeviceEvent *event, int timeoutMs) override;
    void Quit() override;

    void Inject(const DeviceEvent &event);
    void InjectPortArrival(int number);
    void InjectPortRemoval(int number);
    void InjectInterfaceArrival(const std::string &path);
    void InjectInterfaceRemoval(const std::string &path);

    void FailStart(bool fail);
    // Register fails from the row with this index on (-1: never).
    void FailRegisterFrom(int row);

    // Blocks until a Wait is pending with nothing queued or time runs out;
    // true when the consumer has taken every injected event.
    bool WaitUntilDrained(unsigned timeoutMs);
    bool IsStarted() const;
    std::vector<std::string> RegisteredClasses() const;
    int UnregisterCount() const;
    int QuitCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DeviceEvent> queue_;
    std::vector<std::string> registered_;
    bool started_ = false;
    bool quit_ = false;
    bool failStart_ = false;
    bool waiting_ = false;
    int failRegisterFrom_ = -1;
    int rows_ = 0;
    int unregisterCount_ = 0;
    int quitCount_ = 0;
};

} // namespace vrdn::platform
