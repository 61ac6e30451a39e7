#pragma once
// What the station and a download thread share besides the job: the start
// gate (the thread waits until its std::thread is stored in the job), the
// stopping mark and the end of the thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tarrowin {

class JobControl {
public:
    void OpenGate();
    void WaitGate();

    // From now on the thread's reports are dropped and it leaves the job's
    // Destroy to the station.
    void BeginStopping();
    bool Stopping() const;
    // Runs step unless stopping has begun; the two never overlap.
    bool UnlessStopping(const std::function<void()> &step);

    // The thread's very last act.
    void MarkEnded();
    bool Ended() const;
    // True once ended within milliseconds.
    bool WaitEnded(uint32_t milliseconds) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool gateOpen_ = false;
    bool stopping_ = false;
    bool ended_ = false;
};

} // namespace tarrowin
