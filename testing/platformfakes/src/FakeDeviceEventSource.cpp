/*
 * Tests push device events with Inject and its helpers, and a consumer takes them through Wait or
 * WaitFor; one mutex and condition variable connect both sides. Start clears the quit flag, the
 * row counter and the registered classes, so FailRegisterFrom counts Register calls since the
 * latest Start. WaitFor marks itself waiting while blocked, which lets WaitUntilDrained see that
 * the consumer has emptied the queue. After Quit, every wait returns Quit even with events queued,
 * until the next Start.
 */
#include "vrdn/platform/fake_device_event_source.h"

#include <chrono>

#include "vrdn/platform/com_namespace.h"

namespace vrdn::platform {

bool FakeDeviceEventSource::Start() {
    std::lock_guard lock(mutex_);
    if (failStart_) {
        return false;
    }
    started_ = true;
    quit_ = false;
    rows_ = 0;
    registered_.clear();
    return true;
}

bool FakeDeviceEventSource::Register(const std::string &classGuid) {
    std::lock_guard lock(mutex_);
    // The row advances even when the call fails: after FailRegisterFrom(1), the first Register
    // since Start succeeds and every later one fails.
    const int row = rows_++;
    if (failRegisterFrom_ >= 0 && row >= failRegisterFrom_) {
        return false;
    }
    registered_.push_back(classGuid);
    return true;
}

void FakeDeviceEventSource::Unregister() {
    std::lock_guard lock(mutex_);
    ++unregisterCount_;
}

bool FakeDeviceEventSource::Wait(DeviceEvent *event) { return WaitFor(event, -1) == WaitResult::Event; }

DeviceEventSource::WaitResult FakeDeviceEventSource::WaitFor(DeviceEvent *event, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Announcing the wait wakes WaitUntilDrained, which needs an empty queue and a consumer
    // blocked here.
    waiting_ = true;
    changed_.notify_all();
    const auto ready = [&] { return quit_ || !queue_.empty(); };
    if (timeoutMs < 0) {
        changed_.wait(lock, ready);
    } else {
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    waiting_ = false;
    // Quit wins over queued events, which stay queued.
    if (quit_) {
        return WaitResult::Quit;
    }
    if (queue_.empty()) {
        return WaitResult::Timeout;
    }
    *event = queue_.front();
    queue_.pop_front();
    changed_.notify_all();
    return WaitResult::Event;
}

void FakeDeviceEventSource::Quit() {
    std::lock_guard lock(mutex_);
    quit_ = true;
    ++quitCount_;
    changed_.notify_all();
}

void FakeDeviceEventSource::Inject(const DeviceEvent &event) {
    std::lock_guard lock(mutex_);
    queue_.push_back(event);
    changed_.notify_all();
}

void FakeDeviceEventSource::InjectPortArrival(int number) {
    Inject({DeviceEvent::Kind::PortArrival, ComNamespace::NameOf(number)});
}

void FakeDeviceEventSource::InjectPortRemoval(int number) {
    Inject({DeviceEvent::Kind::PortRemoval, ComNamespace::NameOf(number)});
}

void FakeDeviceEventSource::InjectInterfaceArrival(const std::string &path) {
    Inject({DeviceEvent::Kind::InterfaceArrival, path});
}

void FakeDeviceEventSource::InjectInterfaceRemoval(const std::string &path) {
    Inject({DeviceEvent::Kind::InterfaceRemoval, path});
}

void FakeDeviceEventSource::FailStart(bool fail) {
    std::lock_guard lock(mutex_);
    failStart_ = fail;
}

void FakeDeviceEventSource::FailRegisterFrom(int row) {
    std::lock_guard lock(mutex_);
    failRegisterFrom_ = row;
}

// Returns false at the timeout when no consumer is blocked in WaitFor, even if the queue is
// already empty.
bool FakeDeviceEventSource::WaitUntilDrained(unsigned timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return queue_.empty() && waiting_; });
}

bool FakeDeviceEventSource::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<std::string> FakeDeviceEventSource::RegisteredClasses() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

int FakeDeviceEventSource::UnregisterCount() const {
    std::lock_guard lock(mutex_);
    return unregisterCount_;
}

int FakeDeviceEventSource::QuitCount() const {
    std::lock_guard lock(mutex_);
    return quitCount_;
}

} // namespace vrdn::platform
