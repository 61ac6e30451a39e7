/*
 * Reads a cell's decimal text by accumulating digits in a 64-bit magnitude that is capped, then
 * clamping the signed result to 32 bits.
 */
#include "rfcal/EditedValue.h"

#include <cstdint>
#include <limits>

namespace rfcal {
namespace {

// Space plus the controls tab through carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

std::int32_t ParseEditedValue(const char *text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    while (IsBlank(*text)) {
        ++text;
    }
    // A sign with no digits after it gives 0.
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    // Accumulated as a magnitude held one past the 32-bit limit, so it stops growing there.
    std::int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // Capping at 2^31 lets "-2147483648" come out exact, while "99999999999" caps and then
        // clamps to 2147483647.
        if (magnitude > kMax + 1) {
            magnitude = kMax + 1;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(value > kMax ? kMax : (value < kMin ? kMin : value));
}

} // namespace rfcal
