/*
 * Declares the timerfd timer with a one-second default interval. The object owns fd_, so copying
 * is deleted to keep two objects from closing one descriptor.
 */
#pragma once
// A tick timer over a timerfd on the monotonic clock.

#include <chrono>

#include "TickTimer.h"

namespace vrdn::sendrill {

class TimerfdTickTimer : public TickTimer {
public:
    explicit TimerfdTickTimer(std::chrono::milliseconds interval = std::chrono::seconds(1))
        : interval_(interval) {}
    ~TimerfdTickTimer() override;
    TimerfdTickTimer(const TimerfdTickTimer &) = delete;
    TimerfdTickTimer &operator=(const TimerfdTickTimer &) = delete;

    bool Start() override;
    int MsUntilNextTick() override;
    std::uint64_t TakeTicks() override;
    void Stop() override;

private:
    std::chrono::milliseconds interval_;
    // -1 while no timer is armed.
    int fd_ = -1;
};

} // namespace vrdn::sendrill
