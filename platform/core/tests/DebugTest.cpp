/*
 * Tests the debug trace calls. Output reaches stderr only when VRDN_DEBUG is exactly "1". A
 * DebugCapture collects each call instead of stderr and gives stderr back when it ends. A sink set
 * through SetDebugSink may replace itself and trace again from inside its own call.
 */
#include <gtest/gtest.h>
#include <string>

#include "vrdn/platform/debug.h"
#include "vrdn/testing/DebugCapture.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/StderrCapture.h"

using namespace vrdn::platform;
using vrdn::testing::ScopedEnv;
using vrdn::testing::StderrCapture;

namespace {

TEST(Debug, StderrOnlyWhenVrdnDebugIsOne) {
    struct Case {
        const char *setting; // null: unset
        bool shown;
    } const cases[] = {{"1", true}, {nullptr, false}, {"0", false},
                       {"", false}, {"yes", false},   {"11", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        // nullopt leaves the variable unset for that case, which is distinct from the empty string
        // case.
        ScopedEnv env("VRDN_DEBUG", c.setting ? std::optional<std::string>(c.setting) : std::nullopt);
        StderrCapture capture;
        DebugOutput("trace one\n");
        DebugOutputF("value %d of %s", 7, "x");
        EXPECT_EQ(capture.Text(), c.shown ? "trace one\nvalue 7 of x" : "");
    }
}

TEST(Debug, CaptureTakesEveryCallAndRestoresTheDefault) {
    ScopedEnv env("VRDN_DEBUG", "1");
    StderrCapture stderrCapture;
    {
        vrdn::testing::DebugCapture capture;
        DebugOutput("a");
        // The null call is expected to record nothing, so only two calls remain. The
        // 3000-character text checks that formatted output is not cut to a fixed buffer.
        DebugOutput(nullptr);
        const std::string longText(3000, 'z');
        DebugOutputF("%s|%d", longText.c_str(), 5);
        std::vector<std::string> calls = capture.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "a");
        EXPECT_EQ(calls[1], longText + "|5");
    }
    EXPECT_EQ(stderrCapture.Text(), "") << "captured traces went to stderr too";
    DebugOutput("after");
    EXPECT_EQ(stderrCapture.Text(), "after");
}

TEST(Debug, ASinkMayTraceItself) {
    std::string seen;
    vrdn::platform::testing::SetDebugSink([&](std::string_view text) {
        seen += text;
        if (text == "outer") {
            vrdn::platform::testing::SetDebugSink(
                [&](std::string_view inner) { seen += "+" + std::string(inner); });
            DebugOutput("inner");
        }
    });
    DebugOutput("outer");
    vrdn::platform::testing::SetDebugSink({});
    // The nested call must reach the inner sink while the outer sink is still running, which gives
    // exactly "outer+inner".
    EXPECT_EQ(seen, "outer+inner");
}

} // namespace
