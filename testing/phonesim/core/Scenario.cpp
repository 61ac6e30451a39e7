/*
 * Scripts phone arrivals and departures for tests. COM phones are pty lines published in comDir_,
 * and USB phones are FakeUsbPhone objects plugged into their bus. When events_ is set, each change
 * is paired with the matching fake device event. Steps queued with After run in order on one
 * worker thread, each after sleeping its own delay, so delays add up rather than counting from
 * when a step was queued. Finish waits until the queue is empty and no step is running.
 */
#include "phonesim/Scenario.h"

#include "vrdn/platform/boot_device_probe.h"

namespace vrdn::phonesim {

// The worker thread starts here and runs until the destructor sets stop_.
Scenario::Scenario(std::shared_ptr<platform::FakeDeviceEventSource> events, std::filesystem::path comDir)
    : events_(std::move(events)), comDir_(std::move(comDir)), worker_([this] { Worker(); }) {}

Scenario::~Scenario() {
    // Every queued step runs before stop_ is set.
    Finish();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

std::shared_ptr<PtyTransport> Scenario::ArriveCom(int number, std::shared_ptr<PhoneSide> side, int bootDevice,
                                                  const std::string &description) {
    // Opening starts the transport's reader thread, which calls the side's OnConnect.
    auto phone = std::make_shared<PtyTransport>(std::move(side));
    if (!phone->Open()) {
        return nullptr;
    }
    // The boot device is registered before the entry is published and before the arrival event, so
    // anything reacting to either already finds it.
    platform::testing::SetComBootDevice("COM" + std::to_string(number), bootDevice);
    // On failure the caller gets null, and the opened transport is released here; its destructor
    // hangs it up.
    if (!phone->Publish(comDir_, number, description)) {
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        // phones_ keeps every arrived phone alive for the scenario's lifetime, even after
        // LeaveCom.
        phones_.push_back(phone);
    }
    if (events_) {
        events_->InjectPortArrival(number);
    }
    return phone;
}

void Scenario::LeaveCom(const std::shared_ptr<PtyTransport> &phone) {
    // The number is read before Unpublish; a number of 0 or below sends no removal event.
    const int number = phone->Number();
    phone->Unpublish();
    phone->HangUp();
    if (events_ && number > 0) {
        events_->InjectPortRemoval(number);
    }
}

void Scenario::ReenumerateCom(std::shared_ptr<PtyTransport> phone, std::chrono::milliseconds delay,
                              std::shared_ptr<PhoneSide> side, int bootDevice,
                              std::function<void(std::shared_ptr<PtyTransport>)> onArrived) {
    const int number = phone->Number();
    // Both steps go on the worker queue: the leave runs with no delay, and the arrival waits delay
    // after the leave has finished. For example, with 500 ms, the new line appears about 500 ms
    // after the old one is gone.
    After(std::chrono::milliseconds(0), [this, phone] { LeaveCom(phone); });
    After(delay, [this, number, side, bootDevice, onArrived] {
        // A fresh transport on the same number; onArrived gets null if it could not be opened or
        // published.
        auto next = ArriveCom(number, side, bootDevice);
        if (onArrived) {
            onArrived(next);
        }
    });
}

void Scenario::ArriveUsb(FakeUsbPhone &phone, const std::string &guid) {
    phone.Plug();
    if (events_) {
        events_->InjectInterfaceArrival(phone.InterfacePath(guid));
    }
}

void Scenario::LeaveUsb(FakeUsbPhone &phone, const std::string &guid) {
    // The path is taken before Unplug, so the removal event names the interface as it was plugged.
    const std::string path = phone.InterfacePath(guid);
    phone.Unplug();
    if (events_) {
        events_->InjectInterfaceRemoval(path);
    }
}

void Scenario::ReenumerateUsb(FakeUsbPhone &phone, const std::string &guid, std::chrono::milliseconds delay,
                              const FakeUsbPhone::Identity &identity, std::shared_ptr<PhoneSide> side) {
    // phone is captured by reference and must outlive both steps, for example by calling Finish
    // before destroying it.
    After(std::chrono::milliseconds(0), [this, &phone, guid] { LeaveUsb(phone, guid); });
    After(delay, [this, &phone, guid, identity, side] {
        // Identity and side are set before plugging, because Plug reads them.
        phone.SetIdentity(identity);
        phone.SetSide(side);
        ArriveUsb(phone, guid);
    });
}

void Scenario::After(std::chrono::milliseconds delay, std::function<void()> step) {
    {
        std::lock_guard lock(mutex_);
        steps_.emplace_back(delay, std::move(step));
    }
    changed_.notify_all();
}

void Scenario::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return steps_.empty() && running_ == 0; });
}

void Scenario::Worker() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Wakes for a new step or for stop. Once stop_ is set, any steps still queued run before
        // the worker returns.
        changed_.wait(lock, [&] { return stop_ || !steps_.empty(); });
        if (steps_.empty()) {
            return;
        }
        auto [delay, step] = std::move(steps_.front());
        steps_.erase(steps_.begin());
        ++running_;
        // The lock is released while sleeping and running, so a step may call After. A step that
        // calls Finish never returns, because running_ still counts that step.
        lock.unlock();
        std::this_thread::sleep_for(delay);
        step();
        lock.lock();
        --running_;
        // Notified after every step, so Finish checks the queue again.
        changed_.notify_all();
    }
}

} // namespace vrdn::phonesim
