/*
 * Parses a 32-bit hexadecimal word all or nothing, accepting digit letters in either case.
 */
#include "HexWord.h"

namespace vrdn::fexmo {

namespace {
// -1 marks any character that is not a hexadecimal digit.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}
} // namespace

std::optional<std::uint32_t> ParseHexWord(std::wstring_view text) {
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        text.remove_prefix(2);
    }
    // Both an empty token and a bare "0x" give nothing.
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (wchar_t c : text) {
        const int digit = HexDigit(c);
        // The top nibble is tested before the shift, so a ninth significant digit fails instead of
        // losing bits. Leading zeros still pass, since the value stays 0.
        if (digit < 0 || value >> 28 != 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace vrdn::fexmo
