#pragma once
// The real device event source: a udev monitor for ttys, USB interfaces and
// (on request) USB devices,
// an inotify watch on the COM folder (phones published by another process
// arrive there), and an eventfd for Quit, polled together.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "vrdn/platform/device_event_source.h"
#include "vrdn/platform/export.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API UdevEventSource : public DeviceEventSource {
public:
    explicit UdevEventSource(DeviceEventConfig config);
    ~UdevEventSource() override;
    UdevEventSource(const UdevEventSource &) = delete;
    UdevEventSource &operator=(const UdevEventSource &) = delete;

    bool Start() override;
    bool Register(const std::string &classGuid) override;
    void Unregister() override;
    bool Wait(DeviceEvent *event) override;
    WaitResult WaitFor(DeviceEvent *event, int timeoutMs) override;
    void Quit() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vrdn::platform
