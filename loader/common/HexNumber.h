#pragma once
// The one reading of a profile's hexadecimal numbers (start addresses, sizes,
// caption keys): blanks, an optional "0x", then hexadecimal digits up to the
// first other character. The job logs and the loaders write what this reads,
// so both must agree on every text.

#include <cstdint>
#include <string_view>

namespace kestrant {

// False for a text that names no 64-bit number: a sign ("+0x10", "-0x10") is
// no part of a hexadecimal text, and digits beyond 64 bits are not cut down to
// some other address. A text without digits reads as 0.
inline bool ReadHexNumber(std::string_view text, uint64_t &value) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        return false;
    }
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        if (value >> 60 != 0) {
            value = 0;
            return false;
        }
        value = (value << 4) | digit;
    }
    return true;
}

// ReadHexNumber's value, 0 for a text that names no number.
inline uint64_t ParseHex64(std::string_view text) {
    uint64_t value = 0;
    return ReadHexNumber(text, value) ? value : 0;
}

// The same for a text that may be null.
inline bool ReadHexNumber(const char *text, uint64_t &value) {
    return ReadHexNumber(text ? std::string_view(text) : std::string_view(), value);
}

} // namespace kestrant
