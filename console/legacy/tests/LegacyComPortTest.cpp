/*
 * Tests the legacy port wrappers through a substituted port factory. CountingIo accepts every
 * setup call, reads and writes nothing, and counts write attempts, so every timed transfer of a
 * byte has to time out. The tests check the queue sizes set on open, that a zero-length write
 * makes no call, that the unit length follows only the platform divisor, and which unit count each
 * direction and variant uses. The fixture's destructor resets the factory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DownloadTestFixture.h"
#include "legacy/LegacyComPort.h"
#include "legacy/LegacySettings.h"
#include "sorvind/ComPortIo.h"
#include "vrdn/testing/DescriptorCapture.h"
#include "vrdn/testing/ScopedEnv.h"

namespace {

// A line that counts its calls and takes or gives nothing.
class CountingIo : public sorvind::ComPortIo {
public:
    explicit CountingIo(int *writes) : writes_(writes) {}
    bool ReadState() override { return true; }
    bool Configure(uint32_t) override { return true; }
    bool SetBaudRate(uint32_t) override { return true; }
    bool GetTimeouts(sorvind::ComTimeouts *) override { return true; }
    bool SetTimeouts(const sorvind::ComTimeouts &) override { return true; }
    // Zero bytes on every read, so reads never make progress.
    long Read(uint8_t *, size_t) override { return 0; }
    long WriteSome(const uint8_t *, size_t, uint32_t) override {
        ++*writes_;
        // Accepts nothing, so writes never make progress either.
        return 0;
    }
    bool Purge() override { return true; }
    int LastError() const override { return 0; }

private:
    int *writes_;
};

class LegacyComPortTest : public sorvind_test::DownloadTest {
protected:
    // Resets the factory so later tests get the default port again.
    ~LegacyComPortTest() override { sorvind::testing::SetComPortFactory({}); }
};

} // namespace

TEST_F(LegacyComPortTest, WriteOfNothingMakesNoCallAndQueuesAre4096) {
    int writes = 0;
    sorvind::testing::SetComPortFactory(
        [&writes](const std::string &, int *) { return std::make_unique<CountingIo>(&writes); });
    ComPortRecord record = Record("COM3");
    ASSERT_EQ(legacy::TOOL_OpenComPort(&record), 0);
    EXPECT_EQ(record.readQueueSize, 4096u);
    EXPECT_EQ(record.writeQueueSize, 4096u);
    const uint8_t byte = 0x75;
    // A count of zero returns 0 before any WriteSome call.
    EXPECT_EQ(legacy::TOOL_WriteComPortWithTimeout(&record, &byte, 0, 0), 0);
    EXPECT_EQ(writes, 0);
    legacy::TOOL_CloseComPort(&record);
}

// A unit is a second unless the platform's one time scale shortens it; the
// environment has no say.
TEST_F(LegacyComPortTest, UnitFollowsThePlatformScaleAlone) {
    // The variable is set but must not change the result.
    vrdn::testing::ScopedEnv unit("VRDN_TEST_UNIT_MS", "20");
    vrdn::platform::testing::SetTimeoutDivisor(1);
    EXPECT_EQ(legacy::UnitMs(), 1000u);
    vrdn::platform::testing::SetTimeoutDivisor(50);
    // 1000 ms divided by 50 is 20 ms.
    EXPECT_EQ(legacy::UnitMs(), 20u);
}

TEST_F(LegacyComPortTest, TimeoutsCountTheVariantsUnitsAndSayWhichDirection) {
    int writes = 0;
    sorvind::testing::SetComPortFactory(
        [&writes](const std::string &, int *) { return std::make_unique<CountingIo>(&writes); });
    ComPortRecord record = Record("COM3");
    ASSERT_EQ(legacy::TOOL_OpenComPort(&record), 0);
    uint8_t byte = 0x75;
    std::string text;
    {
        vrdn::testing::DescriptorCapture capture(1);
        // Explicit units of 2 print 2. Zero units fall back to the variant: mode-setter reads wait
        // 10 units, boot-loader reads 1 and boot-loader writes 20.
        EXPECT_EQ(legacy::TOOL_WriteComPortWithTimeout(&record, &byte, 1, 2), 212);
        EXPECT_EQ(legacy::TOOL_ReadComPortWithTimeout(&record, &byte, 1, 0), 212);
        legacy::UseVariant(legacy::kBootLoaderVariant);
        EXPECT_EQ(legacy::TOOL_ReadComPortWithTimeout(&record, &byte, 1, 0), 212);
        EXPECT_EQ(legacy::TOOL_WriteComPortWithTimeout(&record, &byte, 1, 0), 212);
        text = capture.Text();
    }
    EXPECT_EQ(text, "TOOL_WriteComPortWithTimeout timeout = 2!\n"
                    "TOOL_ReadComPortWithTimeout timeout = 10!\n"
                    "TOOL_ReadComPortWithTimeout timeout = 1!\n"
                    "TOOL_WriteComPortWithTimeout timeout = 20!\n");
    // Shows the loop called the port before giving up, not only after the limit.
    EXPECT_GT(writes, 0);
    legacy::TOOL_CloseComPort(&record);
}
