/*
 * Tests SetTargetMode against a scripted phone that answers the expected mode byte with a given
 * reply, or against no phone side when the phone should stay silent. Each case uses its own port
 * number, and timeouts run in 20 ms units. The file also checks that traces reach the debug sink
 * only at levels the active variant allows.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DownloadTestFixture.h"
#include "legacy/LegacySettings.h"
#include "legacy/SetTargetMode.h"
#include "phonesim/ScriptResponder.h"
#include "sorvind/ComPort.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/debug.h"
#include "vrdn/testing/DescriptorCapture.h"

using vrdn::phonesim::ScriptResponder;

namespace {
class SetTargetModeTest : public sorvind_test::DownloadTest {
protected:
    SetTargetModeTest() { vrdn::platform::testing::SetTimeoutDivisor(50); } // units of 20 ms
};
} // namespace

TEST_F(SetTargetModeTest, EchoWrongEchoAndSilence) {
    struct Case {
        uint8_t mode;
        std::vector<uint8_t> reply; // empty: the phone stays silent
        int result;
        std::string out;
    };
    // A wrong echo prints the read result 0x0 and returns 211. Silence prints the ten-unit read
    // timeout, then 0xd4, which is 212.
    const Case cases[] = {
        {'u', {'u'}, 0, ""},
        {'c', {'c'}, 0, ""},
        {'u', {'c'}, 211, "Failed to receive echo command - 0x0\n"},
        {'c', {}, 212, "TOOL_ReadComPortWithTimeout timeout = 10!\nFailed to receive echo command - 0xd4\n"},
    };
    int port = 1;
    for (const Case &c : cases) {
        auto side =
            std::make_shared<ScriptResponder>(std::vector<ScriptResponder::Step>{{{c.mode}, c.reply}});
        // With no phone side the port records bytes but never answers.
        auto &phone = Phone(port, c.reply.empty() ? nullptr : side);
        ComPortRecord record = Record(("COM" + std::to_string(port++)).c_str());
        std::string out;
        int result = -1;
        {
            vrdn::testing::DescriptorCapture capture(1);
            result = legacy::SetTargetMode(&record, c.mode);
            out = capture.Text();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.out);
        // Exactly one mode byte is written in every case, whatever the reply.
        EXPECT_EQ(phone.Record().Bytes(), std::vector<uint8_t>{c.mode});
        // The port is closed on every path.
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
}

TEST_F(SetTargetModeTest, MissingPortGivesTheOpensResult) {
    ComPortRecord record = Record("COM9");
    // COM9 has no phone, so the open's 210 comes back unchanged.
    EXPECT_EQ(legacy::SetTargetMode(&record, 'u'), 210);
}

TEST_F(SetTargetModeTest, TracesGoToTheDebuggerOutputOnlyAtTheVariantsLevel) {
    std::string traced;
    vrdn::platform::testing::SetDebugSink([&traced](std::string_view text) { traced += text; });
    // Under the mode-setter variant level 5 passes and level 6 is dropped; under the boot-loader
    // variant even level 1 is dropped.
    legacy::UpdaterTrace(5, "Updater: level %d\n", 5);
    legacy::UpdaterTrace(6, "Updater: level %d\n", 6);
    legacy::UseVariant(legacy::kBootLoaderVariant);
    legacy::UpdaterTrace(1, "Updater: none\n");
    vrdn::platform::testing::SetDebugSink({});
    EXPECT_EQ(traced, "Updater: level 5\n");
}
