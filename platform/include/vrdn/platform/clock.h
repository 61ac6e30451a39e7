#pragma once
// Tick count, wall-clock time, thread and process ids, sleeps, and the
// test-only scale for long time-outs.

#include <cstdint>
#include <ctime>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

// Milliseconds of CLOCK_MONOTONIC as 32 bits: wraps after ~49.7 days, so
// callers compare unsigned differences only.
VRDN_PLATFORM_API uint32_t TickCount32();

struct WallTime {
    int64_t seconds = 0;       // seconds since the epoch (CLOCK_REALTIME)
    uint16_t milliseconds = 0; // 0..999
};
VRDN_PLATFORM_API WallTime Now();
// Local calendar time of a wall-clock second (localtime_r).
VRDN_PLATFORM_API struct tm LocalTime(int64_t seconds);

// Kernel thread id (gettid) and process id; cached per thread, reset after fork.
VRDN_PLATFORM_API unsigned ThreadId();
VRDN_PLATFORM_API unsigned ProcessId();

VRDN_PLATFORM_API void SleepMs(uint32_t milliseconds);

// Minute-long waits go through ScaledMs so tests can shorten them; the
// default scale is 1 and defaults never change.
VRDN_PLATFORM_API uint32_t ScaledMs(uint32_t milliseconds);

namespace testing {
// Shifts TickCount32 so tests can start it just below the wrap.
VRDN_PLATFORM_API void SetTickOffset(uint32_t offset);
// Divides every ScaledMs wait by divisor (1 restores the default).
VRDN_PLATFORM_API void SetTimeoutDivisor(uint32_t divisor);
} // namespace testing

} // namespace vrdn::platform
