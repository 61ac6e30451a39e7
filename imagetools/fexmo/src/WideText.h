#pragma once
#include <string>
#include <string_view>

namespace vrdn::fexmo {

// Fexmo handles names and list lines as wide text. Bytes the locale cannot
// decode become 0xDC00 + byte and turn back into that same byte, so every
// name opens and prints exactly as it was given.
std::wstring Widen(std::string_view bytes);
std::string Narrow(std::wstring_view text);

} // namespace vrdn::fexmo
