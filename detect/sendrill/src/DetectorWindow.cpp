#include "DetectorWindow.h"

#include <unistd.h>

namespace vrdn::sendrill {

using platform::DeviceEvent;
using platform::DeviceEventSource;

namespace {

// Signals the done event when the thread's body is left, whichever way.
class DoneSignal {
public:
    explicit DoneSignal(int fd) : fd_(fd) {}
    ~DoneSignal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof(one));
    }
    DoneSignal(const DoneSignal &) = delete;
    DoneSignal &operator=(const DoneSignal &) = delete;

private:
    int fd_;
};

} // namespace

DetectorWindow::DetectorWindow(int timeoutSeconds, std::shared_ptr<DeviceEventSource> events,
                               std::unique_ptr<TickTimer> ticks, UsbTreeSource &tree, std::FILE *err)
    : timeoutSeconds_(timeoutSeconds), events_(std::move(events)), ticks_(std::move(ticks)), scanner_(tree),
      err_(err) {}

void DetectorWindow::DetectorWindowThread(int doneEvent) {
    const DoneSignal done(doneEvent);
    Run();
}

void DetectorWindow::Stop() {
    stop_ = true;
    if (events_) {
        events_->Quit();
    }
}

void DetectorWindow::Run() {
    // The event source and the tick timer stand in for the window class and
    // the window: without them the thread ends silently.
    if (!events_ || !ticks_ || stop_) {
        return;
    }
    if (!RegisterUsbNotifications()) {
        return;
    }
    if (scanner_.ScanHostControllers()) {
        UnregisterUsbNotifications();
        return;
    }
    if (!ticks_->Start()) {
        // The registrations end with the process, as they would there.
        return;
    }
    timerRunning_ = true;
    MessageLoop();
    if (timerRunning_) {
        ticks_->Stop();
    }
    UnregisterUsbNotifications();
}

void DetectorWindow::MessageLoop() {
    while (!stop_) {
        DeviceEvent event;
        const auto result = events_->WaitFor(&event, ticks_->MsUntilNextTick());
        if (result == DeviceEventSource::WaitResult::Quit) {
            return;
        }
        if (result == DeviceEventSource::WaitResult::Event) {
            const unsigned code = event.kind == DeviceEvent::Kind::UsbDeviceArrival   ? kDeviceArrival
                                  : event.kind == DeviceEvent::Kind::UsbDeviceRemoval ? kDeviceRemoveComplete
                                                                                      : 0;
            if (HandleDeviceChange(code)) {
                return;
            }
        }
        // Ticks that fell due during a scan come after it.
        for (auto due = ticks_->TakeTicks(); due > 0; --due) {
            if (CountdownTick()) {
                return;
            }
        }
    }
}

int DetectorWindow::RegisterUsbNotifications() {
    // One udev monitor carries both classes: the device row sets it up, hubs
    // (USB devices too) come through it.
    gNotifyDevHandle_ = events_->Start() && events_->Register(DeviceEventSource::kUsbDeviceClass);
    if (!gNotifyDevHandle_) {
        std::fputs("Register gNotifyDevHandle failed\n", err_);
    } else {
        gNotifyHubHandle_ = events_->Register(DeviceEventSource::kUsbHubClass);
        if (!gNotifyHubHandle_) {
            std::fputs("Register gNotifyHubHandle failed\n", err_);
        }
    }
    if (!gNotifyDevHandle_ || !gNotifyHubHandle_) {
        std::fflush(err_);
        UnregisterUsbNotifications();
        return 0;
    }
    return 1;
}

void DetectorWindow::UnregisterUsbNotifications() {
    if (gNotifyDevHandle_) {
        events_->Unregister();
        gNotifyDevHandle_ = false;
    }
    // The hub row holds nothing of its own.
    gNotifyHubHandle_ = false;
}

bool DetectorWindow::HandleDeviceChange(unsigned eventCode) {
    if (eventCode != kDeviceArrival && eventCode != kDeviceRemoveComplete) {
        return false;
    }
    return scanner_.ScanHostControllers() == 1;
}

bool DetectorWindow::CountdownTick() {
    ++elapsedTicks_;
    return elapsedTicks_ >= timeoutSeconds_;
}

} // namespace vrdn::sendrill
