#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vrdn::fexmo {

// Reads an address whole: an optional "0x" or "0X", then hexadecimal digits
// only, at least one, of a value within 32 bits. Anything else gives
// nothing, so a mistyped address never stands for the digits before the typo.
std::optional<std::uint32_t> ParseHexWord(std::wstring_view text);

} // namespace vrdn::fexmo
