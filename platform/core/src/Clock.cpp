/*
 * Wraps the process's clocks and identity: a 32-bit millisecond tick from the monotonic clock,
 * wall time with milliseconds, local time, cached thread and process ids, a sleep that survives
 * signals, and time-out scaling. Two atomics, set only through the testing functions, shift the
 * tick and divide time-outs for every caller in the process. Ids are fetched once and cached, and
 * a fork hook clears the cache in the child so it fetches its own.
 */
#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "vrdn/platform/clock.h"

namespace vrdn::platform {

namespace {

constexpr uint32_t kMsPerSecond = 1000;
constexpr uint32_t kNsPerMs = 1000000;
// A wait that means "for ever" stays one when scaled.
constexpr uint32_t kInfinite = 0xFFFFFFFF;

std::atomic<uint32_t> gTickOffset{0};
std::atomic<uint32_t> gTimeoutDivisor{1};

// Ids are cached because records fetch them on every call; a forked child
// must not keep its parent's.
std::atomic<unsigned> gProcessId{0};
thread_local unsigned tThreadId = 0;

void ForgetIdsAfterFork() {
    gProcessId.store(0, std::memory_order_relaxed);
    tThreadId = 0;
}

[[maybe_unused]] const int gForkHook = pthread_atfork(nullptr, nullptr, ForgetIdsAfterFork);

} // namespace

uint32_t TickCount32() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * kMsPerSecond + static_cast<uint64_t>(ts.tv_nsec) / kNsPerMs;
    // Truncating to 32 bits wraps about every 49.7 days; adding the offset wraps the same way, so
    // a test can place the tick just before a wrap.
    return static_cast<uint32_t>(ms) + gTickOffset.load(std::memory_order_relaxed);
}

WallTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    WallTime t;
    t.seconds = static_cast<int64_t>(ts.tv_sec);
    t.milliseconds = static_cast<uint16_t>(ts.tv_nsec / kNsPerMs);
    return t;
}

struct tm LocalTime(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm out {};
    localtime_r(&t, &out);
    return out;
}

unsigned ThreadId() {
    if (tThreadId == 0)
        tThreadId = static_cast<unsigned>(::syscall(SYS_gettid));
    return tThreadId;
}

unsigned ProcessId() {
    unsigned id = gProcessId.load(std::memory_order_relaxed);
    if (id == 0) {
        id = static_cast<unsigned>(::getpid());
        gProcessId.store(id, std::memory_order_relaxed);
    }
    return id;
}

void SleepMs(uint32_t milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / kMsPerSecond),
                  static_cast<long>(milliseconds % kMsPerSecond) * static_cast<long>(kNsPerMs)};
    // nanosleep stores the unslept remainder in left, so after a signal only the rest of the wait
    // is slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

uint32_t ScaledMs(uint32_t milliseconds) {
    uint32_t divisor = gTimeoutDivisor.load(std::memory_order_relaxed);
    if (divisor <= 1 || milliseconds == 0 || milliseconds == kInfinite)
        return milliseconds;
    uint32_t scaled = milliseconds / divisor;
    // For example 5 ms with divisor 10 gives 0, raised to 1 so a short wait never turns into zero.
    return scaled == 0 ? 1 : scaled;
}

namespace testing {

void SetTickOffset(uint32_t offset) { gTickOffset.store(offset, std::memory_order_relaxed); }

// A divisor of 0 is stored as 1, which ScaledMs treats as no scaling and which keeps it from
// dividing by zero.
void SetTimeoutDivisor(uint32_t divisor) { gTimeoutDivisor.store(divisor == 0 ? 1 : divisor); }

} // namespace testing

} // namespace vrdn::platform
