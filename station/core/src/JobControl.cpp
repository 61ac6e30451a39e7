/*
 * Keeps a job thread's gate, stop and end flags under one mutex. A single condition variable wakes
 * waiters both when the gate opens and when the job ends, and each setter notifies after releasing
 * the lock.
 */
#include "tarrowin/JobControl.h"

#include <chrono>

namespace tarrowin {

void JobControl::OpenGate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gateOpen_ = true;
    }
    changed_.notify_all();
}

void JobControl::WaitGate() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return gateOpen_; });
}

void JobControl::BeginStopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
}

bool JobControl::Stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

// step runs with the mutex held, so BeginStopping waits until it returns, and step must not call
// back into this object.
bool JobControl::UnlessStopping(const std::function<void()> &step) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
        return false;
    }
    step();
    return true;
}

void JobControl::MarkEnded() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

bool JobControl::Ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

bool JobControl::WaitEnded(uint32_t milliseconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // False means the time ran out before MarkEnded.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return ended_; });
}

} // namespace tarrowin
