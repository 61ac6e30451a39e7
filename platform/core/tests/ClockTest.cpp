/*
 * Tests the clock helpers. It pushes the 32-bit tick count across its wrap through a test offset
 * and scales waits through a test divisor. Wall time is checked against time() and localtime_r,
 * and process and thread ids against getpid and gettid, in this process, another thread and a
 * forked child.
 */
#include <ctime>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "vrdn/platform/clock.h"

using namespace vrdn::platform;

namespace {

TEST(Clock, TickCountWrapsAndDifferencesSurvive) {
    constexpr uint32_t kBelowWrap = 20;
    uint32_t raw = TickCount32();
    // The next reading is expected to land within kBelowWrap of UINT32_MAX, so the 60 ms sleep
    // must carry the count across zero.
    vrdn::platform::testing::SetTickOffset(UINT32_MAX - kBelowWrap - raw);
    uint32_t before = TickCount32();
    EXPECT_GE(before, UINT32_MAX - kBelowWrap);
    SleepMs(60);
    uint32_t after = TickCount32();
    EXPECT_LT(after, before) << "the tick count did not wrap";
    // Unsigned subtraction measures time across the wrap. With before = UINT32_MAX - 10 and after
    // = 50, after - before is 61.
    EXPECT_GE(static_cast<uint32_t>(after - before), 60u);
    EXPECT_LT(static_cast<uint32_t>(after - before), 60000u);
}

TEST(Clock, ScaledWaits) {
    EXPECT_EQ(ScaledMs(600000), 600000u);
    vrdn::platform::testing::SetTimeoutDivisor(100);
    EXPECT_EQ(ScaledMs(600000), 6000u);
    // 5 / 100 would round down to 0, but the test requires at least 1 so that a short wait is
    // never turned into none.
    EXPECT_EQ(ScaledMs(5), 1u) << "a wait never becomes no wait";
    EXPECT_EQ(ScaledMs(0), 0u);
    EXPECT_EQ(ScaledMs(UINT32_MAX), UINT32_MAX) << "for ever stays for ever";
    // Divisors 0 and 1 must both leave waits unscaled. The test ends on 1 so later tests see
    // unscaled waits.
    vrdn::platform::testing::SetTimeoutDivisor(0);
    EXPECT_EQ(ScaledMs(600000), 600000u);
    vrdn::platform::testing::SetTimeoutDivisor(1);
    EXPECT_EQ(ScaledMs(600000), 600000u);
}

TEST(Clock, WallTimeAndLocalTime) {
    time_t before = time(nullptr);
    WallTime now = Now();
    time_t after = time(nullptr);
    EXPECT_GE(now.seconds, before);
    EXPECT_LE(now.seconds, after);
    EXPECT_LT(now.milliseconds, 1000);

    struct tm expected {};
    time_t t = static_cast<time_t>(now.seconds);
    localtime_r(&t, &expected);
    struct tm got = LocalTime(now.seconds);
    EXPECT_EQ(got.tm_year, expected.tm_year);
    EXPECT_EQ(got.tm_yday, expected.tm_yday);
    EXPECT_EQ(got.tm_hour, expected.tm_hour);
    EXPECT_EQ(got.tm_sec, expected.tm_sec);
}

TEST(Clock, IdsPerThreadAndAfterFork) {
    EXPECT_EQ(ProcessId(), static_cast<unsigned>(getpid()));
    EXPECT_EQ(ThreadId(), static_cast<unsigned>(syscall(SYS_gettid)));
    unsigned other = 0;
    std::thread([&] { other = ThreadId(); }).join();
    EXPECT_NE(other, ThreadId());
    EXPECT_NE(other, 0u);

    // The cached ids must not survive into a forked child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = ProcessId() == static_cast<unsigned>(getpid()) &&
                  ThreadId() == static_cast<unsigned>(syscall(SYS_gettid));
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
