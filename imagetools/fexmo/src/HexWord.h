#pragma once
#include <cstdint>
#include <string_view>

namespace vrdn::fexmo {

// Reads a number the way "%x" reads it, without its undefined overflow: an
// optional "0x" or "0X", then hexadecimal digits up to the first other
// character; no digit gives 0; of more than eight digits the last eight count.
std::uint32_t ParseHexWord(std::wstring_view text);

} // namespace vrdn::fexmo
