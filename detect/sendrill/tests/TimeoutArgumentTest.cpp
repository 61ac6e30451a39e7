/*
 * Checks TimeoutArgument::Seconds: null gives 10, and text gives its leading decimal number when
 * it falls in 1..200, else 200.
 */
#include <gtest/gtest.h>

#include "TimeoutArgument.h"

using vrdn::sendrill::TimeoutArgument;

namespace {

TEST(TimeoutArgumentTest, ReadsSecondsAndFallsBackTo200) {
    EXPECT_EQ(10, TimeoutArgument::Seconds(nullptr));
    // Leading blanks and one sign are accepted, and trailing text is ignored. Zero, negatives,
    // empty text, values over 200 and overflowing digits all fall back to 200.
    const std::pair<const char *, int> cases[] = {
        {"1", 1},
        {"30abc", 30},
        {" +7", 7},
        {"\t 12", 12},
        {"200", 200},
        {"199", 199},
        {"0", 200},
        {"-5", 200},
        {"-0", 200},
        {"abc", 200},
        {"", 200},
        {"201", 200},
        {"+-3", 200},
        {"1e3", 1},
        {"007", 7},
        {"99999999999999999999", 200},
        {"-99999999999999999999", 200},
    };
    for (const auto &[argument, seconds] : cases) {
        // Prints the quoted argument to name a failing case.
        EXPECT_EQ(seconds, TimeoutArgument::Seconds(argument)) << '"' << argument << '"';
    }
}

} // namespace
