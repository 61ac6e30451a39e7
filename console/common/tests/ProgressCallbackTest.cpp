/*
 * Checks the spinner by capturing what progressCallback writes to descriptor 1 for a sequence of
 * chunk (0) and block-end (nonzero) calls.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "console/ProgressCallback.h"
#include "vrdn/testing/DescriptorCapture.h"

using vrdn::console::progressCallback;

namespace {
// What the callback prints for the calls, in order.
std::string Marks(std::initializer_list<int> calls) {
    vrdn::testing::DescriptorCapture capture(1);
    for (int call : calls) {
        progressCallback(call);
    }
    return capture.Text();
}
} // namespace

TEST(ProgressCallbackTest, TurnsEveryFourthChunkAndStartsOverAfterABlock) {
    // Ten chunk calls print marks at calls 0, 4 and 8 ('|', '/', '-'). The block end prints
    // backspace, dot and space, and the next chunk starts again at '|'.
    EXPECT_EQ(Marks({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}), "\b|\b/\b-\b. \b|");
}

TEST(ProgressCallbackTest, FifthMarkGoesBackToTheFirst) {
    // Seventeen chunk calls reach marks at calls 0, 4, 8, 12 and 16, and the fifth mark wraps back
    // to '|'.
    EXPECT_EQ(Marks({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "\b|\b/\b-\b\\\b|");
}

TEST(ProgressCallbackTest, AnyNonzeroArgumentEndsABlock) {
    // 0x100, 0x101, -1 and a large positive value all count as block ends, and each one restarts
    // the spinner.
    EXPECT_EQ(Marks({0, 0x100, 0, 0x101, -1, 0x7FFFFF00}), "\b|\b. \b|\b. \b. \b. ");
}
