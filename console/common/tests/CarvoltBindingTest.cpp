/*
 * Checks that FindPhonePort reports each way the Carvolt lookup can end by pointing carvolt.dll at
 * a different test library for each case. TearDown clears the overrides so none reaches later
 * tests.
 */
#include <gtest/gtest.h>

#include "console/CarvoltBinding.h"
#include "vrdn/platform/dynlib.h"

using vrdn::console::CarvoltAnswer;
using vrdn::console::FindPhonePort;

namespace {
class CarvoltBindingTest : public ::testing::Test {
protected:
    void TearDown() override { vrdn::platform::testing::ClearLibraryOverrides(); }
    CarvoltAnswer FindWith(const std::string &library) {
        // Redirects loads of carvolt.dll to the given library before the lookup runs.
        vrdn::platform::testing::OverrideLibrary("carvolt.dll", library);
        return FindPhonePort();
    }
};
} // namespace

TEST_F(CarvoltBindingTest, EachLibraryGivesItsAnswer) {
    struct Case {
        const char *library;
        CarvoltAnswer::Status status;
        int port;
    };
    // Only the Found case carries a port (7); every other outcome must leave the port at 0, and
    // the last case expects LibraryMissing.
    const Case cases[] = {
        {FAKE_CARVOLT_FOUND, CarvoltAnswer::Status::Found, 7},
        {FAKE_CARVOLT_NONE, CarvoltAnswer::Status::NoPort, 0},
        {FAKE_CARVOLT_EMPTY, CarvoltAnswer::Status::FunctionMissing, 0},
        {"", CarvoltAnswer::Status::LibraryMissing, 0},
    };
    for (const Case &c : cases) {
        const CarvoltAnswer answer = FindWith(c.library);
        EXPECT_EQ(answer.status, c.status) << c.library;
        EXPECT_EQ(answer.port, c.port) << c.library;
    }
}
