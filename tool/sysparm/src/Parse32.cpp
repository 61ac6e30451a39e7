/*
 * Converts one token to 32 bits without calling the C library, following the base-0 rules the
 * header states. DigitValue gives 99 for anything that is not a letter or digit, which ends the
 * digit loop in every base.
 */
#include "Parse32.h"

namespace vrdn::sysparm {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return 99;
}
} // namespace

Parse32Result Parse32(const char *token, bool isSigned) {
    const char *p = token;
    while (IsBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    unsigned base = 10;
    // "0x" counts only when a hexadecimal digit follows, so "0xg" reads as octal 0 with "xg" left
    // over.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The leading 0 is not skipped, so "0" alone parses as a complete 0.
        base = 8;
    }
    const char *digits = p;
    uint64_t magnitude = 0;
    bool overflow = false;
    while (DigitValue(*p) < static_cast<int>(base)) {
        magnitude = magnitude * base + static_cast<unsigned>(DigitValue(*p));
        if (magnitude > 0xFFFFFFFFull) {
            overflow = true;
            // Clamping to 2^32 keeps the 64-bit product from wrapping on later digits.
            magnitude = 0xFFFFFFFFull + 1;
        }
        ++p;
    }
    if (p == digits) {
        // No number at all: the conversion stops at the token's first character.
        return {*token == '\0', 0};
    }
    Parse32Result result;
    result.complete = *p == '\0';
    if (isSigned) {
        // Example: "-2147483648" gives 0x80000000, and "2147483648" saturates to 0x7FFFFFFF.
        const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
        const uint64_t m = overflow || magnitude > limit ? limit : magnitude;
        result.value = negative ? static_cast<uint32_t>(0 - m) : static_cast<uint32_t>(m);
    } else if (overflow) {
        result.value = 0xFFFFFFFFu;
    } else {
        result.value = negative ? static_cast<uint32_t>(0 - magnitude) : static_cast<uint32_t>(magnitude);
    }
    return result;
}

} // namespace vrdn::sysparm
