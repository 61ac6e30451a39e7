#include "tarrowin/JobHandle.h"

#include "vrdn/platform/clock.h"

namespace tarrowin {

namespace {
constexpr uint32_t kPollMs = 10;
// A job dropped without the station's shutdown still gets this long.
constexpr uint32_t kLastWaitMs = 10000;
} // namespace

JobHandle::JobHandle(std::unique_ptr<FlashDevice> job, Kind kind, TimeScale time)
    : job_(std::move(job)), kind_(kind), time_(time) {}

JobHandle::~JobHandle() {
    if (!job_) {
        return;
    }
    if (!Ended()) {
        Stop();
        if (!WaitEnded(time_.Ms(kLastWaitMs))) {
            // Its thread still uses it: never freed under that thread.
            (void)job_.release();
            return;
        }
    }
    job_.reset();
}

void JobHandle::Stop() {
    control_->BeginStopping();
    job_->Destroy();
}

bool JobHandle::Ended() {
    if (kind_ == Kind::Partition) {
        return control_->Ended();
    }
    // A worker that started after the station stopped waiting counts as started.
    if (!started_.load() && job_->m_hStartedEvent->WaitFor(0)) {
        started_.store(true);
    }
    // A started worker gives its loader back as its last use of it.
    return !started_.load() || job_->m_pLoader.Get() == nullptr;
}

bool JobHandle::WaitEnded(uint32_t milliseconds) {
    if (kind_ == Kind::Partition) {
        return control_->WaitEnded(milliseconds);
    }
    for (uint32_t waited = 0; !Ended(); waited += kPollMs) {
        if (waited >= milliseconds) {
            return false;
        }
        vrdn::platform::SleepMs(kPollMs);
    }
    return true;
}

} // namespace tarrowin
