/*
 * Arms a timerfd that expires one interval_ after Start and every interval_ after that. It answers
 * the time left to the next expiry and the number of expiries since the last read. Before Start
 * and after Stop, fd_ is -1 and both queries return 0.
 */
#include "TimerfdTickTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

namespace vrdn::sendrill {

namespace {

// Splits span into whole seconds and leftover nanoseconds: 1500 ms gives {1, 500000000}.
timespec ToTimespec(std::chrono::milliseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(span - seconds).count())};
}

} // namespace

TimerfdTickTimer::~TimerfdTickTimer() { Stop(); }

bool TimerfdTickTimer::Start() {
    // Closes any earlier descriptor, so a second Start does not leave the first one open.
    Stop();
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    const itimerspec timing{ToTimespec(interval_), ToTimespec(interval_)};
    if (timerfd_settime(fd_, 0, &timing, nullptr) != 0) {
        Stop();
        return false;
    }
    return true;
}

int TimerfdTickTimer::MsUntilNextTick() {
    itimerspec left{};
    if (fd_ < 0 || timerfd_gettime(fd_, &left) != 0) {
        return 0;
    }
    const auto ns =
        std::chrono::seconds(left.it_value.tv_sec) + std::chrono::nanoseconds(left.it_value.tv_nsec);
    // Rounding up means a wait of the returned milliseconds never ends before the expiry: 1000001
    // ns left gives 2.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(ns).count());
}

std::uint64_t TimerfdTickTimer::TakeTicks() {
    std::uint64_t expiries = 0;
    // The read returns the expiries since the last read and resets them; with TFD_NONBLOCK it
    // fails when none are pending, so 0 means no tick yet.
    if (fd_ < 0 || read(fd_, &expiries, sizeof(expiries)) != sizeof(expiries)) {
        return 0;
    }
    return expiries;
}

void TimerfdTickTimer::Stop() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

} // namespace vrdn::sendrill
