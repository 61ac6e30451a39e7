/*
 * Rounds a double to an int with halves going away from zero, clamps at the int limits, and maps
 * NaN to 0.
 */
#include "brinmor/MathUtil.h"

#include <climits>
#include <cmath>

int MathUtil::Round(double value) {
    if (std::isnan(value))
        return 0;
    // Example: 2.5 becomes trunc(3.0) = 3, and -2.5 becomes trunc(-3.0) = -3.
    double rounded = std::trunc(value >= 0 ? value + 0.5 : value - 0.5);
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

MathUtil &MathUtil::operator=(const MathUtil &) { return *this; }
