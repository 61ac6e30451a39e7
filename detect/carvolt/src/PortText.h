#pragma once
// The texts of one COM namespace entry as Carvolt judges them: its name and
// its description, decoded to wide characters in the caller's locale.

#include <optional>
#include <string>
#include <string_view>

namespace vrdn::carvolt {

class PortText {
public:
    // The text a phone's USB-to-serial port describes itself with.
    static constexpr const wchar_t *kReferenceDescription = L"Veradyne USB to Serial";
    // What a 512-byte buffer of wide characters holds, its NUL aside.
    static constexpr size_t kMaxCharacters = 255;
    static constexpr int kMaxPortNumber = 255;

    // Bytes to wide characters with the current locale; nullopt when they do
    // not decode or are more than kMaxCharacters. A NUL ends the text.
    static std::optional<std::wstring> Decode(std::string_view bytes);
    // 0 for an empty text; otherwise 1 when every character is a decimal
    // digit.
    static int IsAllDigits(std::wstring_view text);
    // "COM" (ASCII case ignored) and digits only: their value, which may be
    // 0; nullopt for any other name or a value above kMaxPortNumber.
    static std::optional<int> PortNumber(std::wstring_view name);
    // The reference text's first L characters equal the description, L
    // being the description's length; so the empty description matches.
    static bool DescriptionMatches(const std::wstring &description);
};

} // namespace vrdn::carvolt
