/*
 * Checks MathUtil::Round: halves round away from zero, results saturate at INT_MIN and INT_MAX
 * (infinities included), and NaN gives 0.
 */
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

#include "brinmor/MathUtil.h"

namespace {

TEST(MathUtil, Round) {
    // 2147483646.6 rounds to exactly INT_MAX, and -2147483648.4 rounds to exactly INT_MIN, without
    // saturating.
    const std::pair<double, int> cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {-2.4, -2},
        {2.4, 2},
        {0.0, 0},
        {-0.0, 0},
        {0.49, 0},
        {-0.5, -1},
        {1e20, INT_MAX},
        {-1e20, INT_MIN},
        {2147483646.6, INT_MAX},
        {-2147483648.4, INT_MIN},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
        {NAN, 0},
    };
    for (auto [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(MathUtil::Round(value), expected);
    }
}

} // namespace
