#pragma once
// UTF-8 to and from wide text for the wide ini calls.

#include <string>
#include <string_view>

namespace vrdn::platform::detail {

// Invalid UTF-8 bytes become the Latin-1 character of the same value.
std::wstring DecodeUtf8(std::string_view bytes);
// Characters that are not Unicode scalar values become U+FFFD.
std::string EncodeUtf8(std::wstring_view text);

} // namespace vrdn::platform::detail
