/*
 * Converts between the locale's multibyte text and wide strings without losing a byte. Widen
 * escapes each byte the locale cannot decode, and Narrow writes such escapes back as those bytes,
 * so a name round-trips even where the locale rejects it.
 */
#include "WideText.h"

#include <climits>
#include <cwchar>

namespace vrdn::fexmo {

namespace {
constexpr wchar_t kEscapeBase = 0xDC00;
constexpr wchar_t kEscapeFirst = 0xDC80;
constexpr wchar_t kEscapeLast = 0xDCFF;
} // namespace

std::wstring Widen(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    std::mbstate_t state{};
    std::size_t i = 0;
    while (i < bytes.size()) {
        wchar_t wc = 0;
        const std::size_t used = std::mbrtowc(&wc, bytes.data() + i, bytes.size() - i, &state);
        // -1 means an invalid sequence and -2 a sequence cut off by the end of the input; either
        // way one byte is escaped, so 0xE9 becomes 0xDCE9.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            // Not decodable here (or cut short): keep the byte itself.
            text.push_back(static_cast<wchar_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            // The conversion state is unspecified after an error, so decoding restarts from the
            // initial state.
            state = std::mbstate_t{};
            ++i;
        } else if (used == 0) {
            text.push_back(L'\0');
            ++i;
        } else {
            text.push_back(wc);
            i += used;
        }
    }
    return text;
}

std::string Narrow(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (wchar_t wc : text) {
        // Only escapes of bytes 0x80 to 0xFF are turned back, each into one raw byte.
        if (wc >= kEscapeFirst && wc <= kEscapeLast) {
            bytes.push_back(static_cast<char>(wc - kEscapeBase));
            continue;
        }
        const std::size_t made = std::wcrtomb(buffer, wc, &state);
        if (made == static_cast<std::size_t>(-1)) {
            // A wide character the locale cannot encode becomes '?', with the state reset as after
            // a decoding error.
            bytes.push_back('?');
            state = std::mbstate_t{};
        } else {
            bytes.append(buffer, made);
        }
    }
    return bytes;
}

} // namespace vrdn::fexmo
