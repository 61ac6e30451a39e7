/*
 * Decodes a COM namespace entry's name and description from bytes into wide text and judges both.
 * A name counts only as COM followed by decimal digits worth at most kMaxPortNumber. A description
 * counts only as a leading part of the reference text. ComPortWalk decodes each text first and
 * then applies PortNumber to the name and DescriptionMatches to the description.
 */
#include "PortText.h"

#include <cwchar>
#include <cwctype>

namespace vrdn::carvolt {

namespace {

constexpr std::wstring_view kComPrefix = L"COM";

// Folds only ASCII letters, whatever the locale, so other letters never equal the prefix.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

} // namespace

std::optional<std::wstring> PortText::Decode(std::string_view bytes) {
    std::wstring text;
    std::mbstate_t state{};
    size_t at = 0;
    while (at < bytes.size()) {
        wchar_t c = 0;
        // The shift state carries from one character to the next for stateful encodings.
        const size_t used = std::mbrtowc(&c, bytes.data() + at, bytes.size() - at, &state);
        // -1 is an invalid sequence and -2 is an incomplete one at the end of the bytes; either
        // rejects the whole text.
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            return std::nullopt;
        }
        // A decoded NUL ends the text, and any bytes after it are ignored.
        if (used == 0) {
            break;
        }
        // Checked before the push, so 255 characters pass and a 256th fails.
        if (text.size() == kMaxCharacters) {
            return std::nullopt;
        }
        text.push_back(c);
        at += used;
    }
    return text;
}

int PortText::IsAllDigits(std::wstring_view text) {
    if (text.empty()) {
        return 0;
    }
    for (const wchar_t c : text) {
        if (!std::iswdigit(static_cast<wint_t>(c))) {
            return 0;
        }
    }
    return 1;
}

std::optional<int> PortText::PortNumber(std::wstring_view name) {
    if (name.size() <= kComPrefix.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < kComPrefix.size(); ++i) {
        if (AsciiUpper(name[i]) != kComPrefix[i]) {
            return std::nullopt;
        }
    }
    const std::wstring_view digits = name.substr(kComPrefix.size());
    if (!IsAllDigits(digits)) {
        return std::nullopt;
    }
    int number = 0;
    for (const wchar_t c : digits) {
        // "COM007" gives 0, 0, 7 and so 7; "COM256" reaches 256 on its last digit and is refused.
        number = number * 10 + static_cast<int>(c - L'0');
        // No port of the namespace lies beyond; stopping here also keeps
        // any length of digits from overflowing.
        if (number > kMaxPortNumber) {
            return std::nullopt;
        }
    }
    return number;
}

bool PortText::DescriptionMatches(const std::wstring &description) {
    // Only the description's own length is compared: "V" compares one character and matches, and
    // the empty text compares none and matches. A text longer than the reference meets the
    // reference's terminating NUL and fails.
    return std::wcsncmp(kReferenceDescription, description.c_str(), description.size()) == 0;
}

} // namespace vrdn::carvolt
