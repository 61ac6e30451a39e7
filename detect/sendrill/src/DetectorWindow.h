#pragma once
// The window thread of Sendrill: registers for USB arrivals and removals,
// scans once, then waits for news and one-second ticks until a rescan finds a
// phone or the time-out has passed. Stands in for a hidden window and its
// message loop; every way out signals the done event exactly once.

#include <atomic>
#include <cstdio>
#include <memory>

#include "HubScanner.h"
#include "TickTimer.h"
#include "vrdn/platform/device_event_source.h"

namespace vrdn::sendrill {

class DetectorWindow {
public:
    // The two device-change codes that rescan.
    static constexpr unsigned kDeviceArrival = 0x8000;
    static constexpr unsigned kDeviceRemoveComplete = 0x8004;

    DetectorWindow(int timeoutSeconds, std::shared_ptr<platform::DeviceEventSource> events,
                   std::unique_ptr<TickTimer> ticks, UsbTreeSource &tree, std::FILE *err);

    // The thread's body; writes doneEvent once on its way out.
    void DetectorWindowThread(int doneEvent);
    // From another thread: ends the loop (or keeps it from starting).
    void Stop();

    // 1 on success; 0 after the failure's line on stderr, with both
    // registrations released.
    int RegisterUsbNotifications();
    void UnregisterUsbNotifications();
    // True when the code rescans and the rescan found a phone.
    bool HandleDeviceChange(unsigned eventCode);
    // True when the time-out has been reached.
    bool CountdownTick();

    int TargetFound() const { return scanner_.TargetFound(); }
    int ElapsedTicks() const { return elapsedTicks_; }
    bool TimerRunning() const { return timerRunning_; }
    bool DeviceRegistered() const { return gNotifyDevHandle_; }
    bool HubRegistered() const { return gNotifyHubHandle_; }

private:
    void Run();
    void MessageLoop();

    const int timeoutSeconds_;
    std::shared_ptr<platform::DeviceEventSource> events_;
    std::unique_ptr<TickTimer> ticks_;
    HubScanner scanner_;
    std::FILE *err_;
    std::atomic<bool> stop_{false};
    int elapsedTicks_ = 0;
    bool timerRunning_ = false;
    bool gNotifyDevHandle_ = false;
    bool gNotifyHubHandle_ = false;
};

} // namespace vrdn::sendrill
