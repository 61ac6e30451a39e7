// Timed reads and writes: inactivity limits in units, the COM read rule,
// the tick counter's wrap, and the time-out message.

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "DownloadTestFixture.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/TimeoutUnits.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace {

using sorvind_test::Bytes;
using sorvind_test::DownloadTest;
using Clock = std::chrono::steady_clock;

// Elapsed wall time in milliseconds, used for the loose timing bounds below.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Each test runs against a simulated phone on port 5 with COM5 opened, and the destructor closes
// it.
class ComTimedIoTest : public DownloadTest {
protected:
    // EXPECT rather than ASSERT, because a constructor cannot return early. A failed open shows up
    // in the later calls.
    ComTimedIoTest() : phone_(Phone(5)), record_(Record("COM5")) {
        EXPECT_EQ(sorvind::TOOL_OpenComPort(&record_), 0);
    }
    ~ComTimedIoTest() override { sorvind::TOOL_CloseComPort(&record_); }

    // Reads count bytes with units, returning the result and what was printed.
    std::pair<int, std::string> TimedRead(uint32_t count, uint8_t units, Bytes *into = nullptr) {
        Bytes buffer(count);
        // Captured around the call only, so the text holds just the read's own time-out message.
        vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
        const int result = sorvind::TOOL_ReadComPortWithTimeout(&record_, buffer.data(), count, units);
        if (into != nullptr) {
            *into = buffer;
        }
        return {result, out.Text()};
    }

    vrdn::phonesim::PtyTransport &phone_;
    ComPortRecord record_;
};

TEST_F(ComTimedIoTest, WriteReachesThePhoneWhole) {
    const Bytes data = sorvind_test::Pattern(100000);
    // Units of 0 are allowed for a write, and all 100000 bytes must arrive intact.
    ASSERT_EQ(sorvind::TOOL_WriteComPortWithTimeout(&record_, data.data(), uint32_t(data.size()), 0), 0);
    ASSERT_TRUE(phone_.Record().WaitForBytes(data.size(), std::chrono::seconds(5)));
    EXPECT_EQ(phone_.Record().Bytes(), data);
}

TEST_F(ComTimedIoTest, ZeroCountsReadNothingAndWriteOnce) {
    ComPortRecord closed = Record("COM5");
    uint8_t byte = 0;
    // A zero-count read makes no call, so it succeeds even on a closed record.
    EXPECT_EQ(sorvind::TOOL_ReadComPortWithTimeout(&closed, &byte, 0, 1), 0) << "no call made";
    // A zero-count write still makes one call, and that call fails with 210 on the closed record.
    EXPECT_EQ(sorvind::TOOL_WriteComPortWithTimeout(&closed, &byte, 0, 1), 210) << "one call made";
    EXPECT_EQ(sorvind::TOOL_WriteComPortWithTimeout(&record_, &byte, 0, 1), 0);
}

TEST_F(ComTimedIoTest, SilentPhoneTimesOutWithTheUnitsShown) {
    const struct {
        uint8_t units;
        const char *text;
    } cases[] = {{1, "TOOL_ReadComPortWithTimeout timeout = 1!\n"},
                 {0, "TOOL_ReadComPortWithTimeout timeout = 10!\n"}};
    for (const auto &c : cases) {
        const auto [result, printed] = TimedRead(4, c.units);
        EXPECT_EQ(result, 212);
        EXPECT_EQ(printed, c.text);
    }
}

// Units are minutes unless the platform's one time scale shortens them: the
// library itself reads nothing from the environment.
TEST_F(ComTimedIoTest, UnitsFollowThePlatformScaleAlone) {
    vrdn::testing::ScopedEnv unit("VRDN_TEST_UNIT_MS", "20");
    const struct {
        uint32_t divisor;
        uint32_t write;
        uint32_t read;
    } cases[] = {{1, 600000, 60000}, {600, 1000, 100}};
    for (const auto &c : cases) {
        vrdn::platform::testing::SetTimeoutDivisor(c.divisor);
        EXPECT_EQ(sorvind::WriteUnitMs(), c.write);
        EXPECT_EQ(sorvind::ReadUnitMs(), c.read);
    }
}

TEST_F(ComTimedIoTest, SlowBytesWithinTheUnitCompleteAndSilenceBeyondItFails) {
    vrdn::platform::testing::SetTimeoutDivisor(20); // a read unit of 3 s
    // A 2200 ms gap stays under the 3000 ms unit. The 6600 ms total is more than one unit, so the
    // limit has to be on silence, not on the whole read.
    std::thread sender([&] {
        for (uint8_t b : {0x11, 0x22, 0x33}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2200));
            phone_.Send(&b, 1);
        }
    });
    Bytes got;
    const auto [result, printed] = TimedRead(3, 1, &got);
    sender.join();
    EXPECT_EQ(result, 0) << printed;
    EXPECT_EQ(got, (Bytes{0x11, 0x22, 0x33}));
    const auto start = Clock::now();
    EXPECT_EQ(TimedRead(1, 1).first, 212);
    // With nothing sent, the read fails only after a full unit of silence.
    EXPECT_GE(MsSince(start), 3000);
}

TEST_F(ComTimedIoTest, InactivityLimitSurvivesTheTickWrap) {
    // 60000 / 30 = 2000 ms.
    vrdn::platform::testing::SetTimeoutDivisor(30); // a read unit of 2 s
    // The counter wraps about one second into the read.
    vrdn::platform::testing::SetTickOffset(0u - vrdn::platform::TickCount32() - 1000u);
    const auto start = Clock::now();
    EXPECT_EQ(TimedRead(1, 1).first, 212);
    const long long took = MsSince(start);
    EXPECT_GE(took, 2000);
    // The upper bound catches a wrap that is misread as a huge or negative elapsed time.
    EXPECT_LT(took, 8000);
    // Across the wrap the expected gap is 0xFFFFFFFF - start + now, which is 0x0F + 0x10 = 0x1F.
    // Without a wrap it is the plain difference, 0x20.
    EXPECT_EQ(sorvind::TicksSince(0xFFFFFFF0u, 0x10u), 0x1Fu);
    EXPECT_EQ(sorvind::TicksSince(0x10u, 0x30u), 0x20u);
    // The tick offset is shared platform state, so it is reset for later tests.
    vrdn::platform::testing::SetTickOffset(0);
}

TEST_F(ComTimedIoTest, PhoneThatStopsReadingEndsTheWriteWith212) {
    phone_.SetRefuseWrites(true);
    // 4 MiB is enough to fill the line's buffers while the phone refuses writes, so the writer
    // stalls for a full unit.
    const Bytes data(4 << 20, 0x5A);
    EXPECT_EQ(sorvind::TOOL_WriteComPortWithTimeout(&record_, data.data(), uint32_t(data.size()), 1), 212);
}

TEST_F(ComTimedIoTest, HungUpPhoneGives210) {
    // A hung-up line gives a different code, 210, than a silent one.
    phone_.HangUp();
    EXPECT_EQ(TimedRead(1, 1).first, 210);
}

// Real time: a read returns once its count is in, 100 ms after the last
// byte, or 1000 ms after it started. Bounds are loose: behaviour, not speed.
TEST_F(ComTimedIoTest, ReadCallFollowsTheComReadRule) {
    uint8_t buffer[4] = {};
    uint32_t read = 0;
    phone_.Send(Bytes{1, 2, 3, 4});
    // Lets all four bytes arrive before the call, so the count is met at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    ASSERT_EQ(sorvind::ComReadOnce(&record_, buffer, 4, &read), 0);
    EXPECT_EQ(read, 4u);
    EXPECT_LT(MsSince(start), 90) << "no interval wait once the count is in";

    phone_.Send(Bytes{5, 6});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    start = Clock::now();
    ASSERT_EQ(sorvind::ComReadOnce(&record_, buffer, 4, &read), 0);
    EXPECT_EQ(read, 2u);
    // Only two of the four bytes come, so the call waits out the 100 ms gap after the last byte.
    EXPECT_GE(MsSince(start), 60);
    EXPECT_LT(MsSince(start), 700);

    start = Clock::now();
    ASSERT_EQ(sorvind::ComReadOnce(&record_, buffer, 4, &read), 0);
    EXPECT_EQ(read, 0u);
    // With no bytes at all, only the 1000 ms total ends the call, and it still returns 0 with
    // nothing read.
    EXPECT_GE(MsSince(start), 950);
    EXPECT_LT(MsSince(start), 2500);
}

} // namespace

namespace {

// The whole-buffer loops have no inactivity limit: they outwait a pause of
// 1.5 s, longer than the unit of 1000 ms the two with units are given.
TEST_F(ComTimedIoTest, UntimedWriteMovesTheWholeBuffer) {
    // A different pattern than the timed write test, so a stale buffer cannot pass.
    const Bytes data = sorvind_test::Pattern(100000, 3);
    ASSERT_EQ(sorvind::ComWriteAll(&record_, data.data(), uint32_t(data.size())), 0);
    ASSERT_TRUE(phone_.Record().WaitForBytes(data.size(), std::chrono::seconds(5)));
    EXPECT_EQ(phone_.Record().Bytes(), data);
}

TEST_F(ComTimedIoTest, UntimedReadWaitsForEveryByte) {
    std::thread sender([&] {
        for (uint8_t b : {0x11, 0x22}) {
            // Each 1500 ms gap is longer than any unit used here, yet the read must still wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            phone_.Send(&b, 1);
        }
    });
    Bytes got(2);
    EXPECT_EQ(sorvind::ComReadAll(&record_, got.data(), 2), 0);
    sender.join();
    EXPECT_EQ(got, (Bytes{0x11, 0x22}));
}

TEST_F(ComTimedIoTest, WriteWithUnitsOutlastsItsUnits) {
    phone_.SetRefuseWrites(true);
    std::thread reopen([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Writes are refused for 1500 ms, longer than the 1000 ms that units of 1 would allow.
        phone_.SetRefuseWrites(false);
    });
    const Bytes data(1 << 20, 0x5A);
    EXPECT_EQ(sorvind::ComWriteAllUnits(&record_, data.data(), uint32_t(data.size()), 1), 0);
    reopen.join();
    EXPECT_TRUE(phone_.Record().WaitForBytes(data.size(), std::chrono::seconds(5)));
}

TEST_F(ComTimedIoTest, ReadWithUnitsOutlastsItsUnitsAndEndsOnCancel) {
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const uint8_t b = 0x44;
        phone_.Send(&b, 1);
    });
    uint8_t got = 0;
    EXPECT_EQ(sorvind::ComReadAllUnits(&record_, &got, 1, 1), 0);
    sender.join();
    EXPECT_EQ(got, 0x44);
    sorvind::RequestDownloadCancel();
    // 220 comes from the cancel flag, checked before each one-shot call.
    EXPECT_EQ(sorvind::ComReadAllUnits(&record_, &got, 1, 1), 220) << "a silent line no longer holds it";
    // The flag lives in process-wide settings and nothing clears it by itself, so it is reset for
    // later tests.
    sorvind::Settings().cancel = 0;
}

} // namespace
