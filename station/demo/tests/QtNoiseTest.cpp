/*
 * The table shows that IsQtNoise matches only two notices: the propagateSizeHints one, even as a
 * bare word, and the default XDG_RUNTIME_DIR notice. Other QStandardPaths warnings, display errors
 * and an empty message are kept.
 */
#include "stationdemo/QtNoise.h"

#include <gtest/gtest.h>

namespace vrdn::stationdemo {
namespace {

TEST(QtNoiseTest, DropsOnlyTheTwoNotices) {
    const struct {
        const char *message;
        bool noise;
    } cases[] = {
        {"This plugin does not support propagateSizeHints()", true},
        {"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-demo'", true},
        {"QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 instead of 0700",
         false},
        {"qt.qpa.xcb: could not connect to display", false},
        {"propagateSizeHints", true},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsQtNoise(c.message), c.noise) << c.message;
    }
}

} // namespace
} // namespace vrdn::stationdemo
