#pragma once
// A slot's job as the station holds it. A job is freed only once no thread
// of it can touch it or its loader any more: a job still running after the
// stop wait is kept among the retired jobs.

#include <atomic>
#include <cstdint>
#include <memory>

#include "kestrant/FlashDevice.h"
#include "tarrowin/JobControl.h"
#include "tarrowin/TimeScale.h"

namespace tarrowin {

class JobHandle {
public:
    enum class Kind { BootRom, Partition };

    JobHandle(std::unique_ptr<FlashDevice> job, Kind kind, TimeScale time);
    ~JobHandle();
    JobHandle(const JobHandle &) = delete;
    JobHandle &operator=(const JobHandle &) = delete;

    FlashDevice &Job() { return *job_; }
    Kind GetKind() const { return kind_; }
    const std::shared_ptr<JobControl> &Control() const { return control_; }

    // A boot-ROM job's worker signalled its start in time.
    void SetStarted(bool started) { started_.store(started); }
    bool Started() const { return started_.load(); }

    // Stops the job the loader library's way (stop flag, port interrupt, a
    // wait of at most 3000 ms); a download thread stops reporting first.
    void Stop();
    // True when no thread of the job can still use the job or its loader.
    bool Ended();
    // Waits until Ended, at most milliseconds.
    bool WaitEnded(uint32_t milliseconds);

private:
    std::unique_ptr<FlashDevice> job_;
    Kind kind_;
    std::shared_ptr<JobControl> control_ = std::make_shared<JobControl>();
    std::atomic<bool> started_{false};
    TimeScale time_;
};

} // namespace tarrowin
