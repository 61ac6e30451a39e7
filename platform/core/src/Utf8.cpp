/*
 * Converts between UTF-8 bytes and wide strings: a shared per-sequence validator feeds the
 * decoding loop, and a per-character encoder feeds the encoding loop. Neither direction fails on
 * bad input. A byte that starts no valid sequence decodes to the wide character of the same value,
 * and decoding moves on by that one byte. A wide value that is no Unicode scalar value encodes as
 * U+FFFD.
 */
#include "Utf8.h"

#include <cstdint>

#include "vrdn/platform/utf8.h"

namespace vrdn::platform {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxScalar = 0x10FFFF;

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

} // namespace

// Leaves out untouched and returns false for values past U+10FFFF or in the surrogate range. For
// example, U+00E9 takes the two-byte branch: 0xC0|(0xE9>>6) gives 0xC3, and 0x80|(0xE9&0x3F) gives
// 0xA9.
bool AppendUtf8(std::string &out, char32_t c) {
    if (c > kMaxScalar || IsSurrogate(c))
        return false;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}

namespace detail {

namespace {

// Length of the valid sequence at bytes[i] and its value; 0 when invalid.
size_t DecodeOne(std::string_view bytes, size_t i, uint32_t &value) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    uint8_t lead = byte(i);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        value = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so the caller emits its lead byte
    // alone and resumes at the next byte.
    if (i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and encoded surrogates. For example, C0 80
    // decodes to 0, which is below the two-byte minimum 0x80.
    if (value < minimum || value > kMaxScalar || IsSurrogate(value))
        return 0;
    return length;
}

} // namespace

std::wstring DecodeUtf8(std::string_view bytes) {
    std::wstring out;
    // Each step consumes at least one byte, so the result never has more characters than the input
    // has bytes.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t value = 0;
        size_t length = DecodeOne(bytes, i, value);
        if (length == 0) {
            // The cast goes through uint8_t so that bytes 0x80 to 0xFF give U+0080 to U+00FF
            // rather than negative values where char is signed. A lone 0xE9 becomes U+00E9.
            out.push_back(static_cast<wchar_t>(static_cast<uint8_t>(bytes[i])));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(value));
            i += length;
        }
    }
    return out;
}

std::string EncodeUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        // Going through uint32_t turns a negative signed wchar_t into a value above U+10FFFF,
        // which AppendUtf8 rejects, so that value too becomes U+FFFD.
        if (!AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(w))))
            AppendUtf8(out, kReplacement);
    }
    return out;
}

} // namespace detail

} // namespace vrdn::platform
