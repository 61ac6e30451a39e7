#pragma once
// The one reading of a profile's hexadecimal numbers (start addresses, sizes,
// caption keys). The job, the image set and the loaders all read through it,
// so a text is a number for all of them or for none.

#include <cstdint>
#include <string_view>

namespace kestrant {

// The line logged where a text is refused as a number, by the loaders and the job alike.
constexpr const char *kInvalidNumberLine = "Invalid number %s in the profile.";

// True when the whole text is one number: blanks around it, an optional
// "0x", at least one hexadecimal digit, at most 64 bits. Anything else (a
// sign, an empty text, a stray character such as "0x12g4", digits beyond 64
// bits) names no number: false, and value is 0. A caller refuses such a text;
// it never stands for address or size 0.
inline bool ReadHexNumber(std::string_view text, uint64_t &value) {
    value = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < text.size() && blank(text[i])) {
        ++i;
    }
    size_t end = text.size();
    while (end > i && blank(text[end - 1])) {
        --end;
    }
    if (end - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    }
    if (i == end) {
        return false;
    }
    uint64_t read = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        if (read >> 60 != 0) {
            return false;
        }
        read = (read << 4) | digit;
    }
    value = read;
    return true;
}

// The same for a text that may be null (which names no number).
inline bool ReadHexNumber(const char *text, uint64_t &value) {
    return ReadHexNumber(text ? std::string_view(text) : std::string_view(), value);
}

} // namespace kestrant
