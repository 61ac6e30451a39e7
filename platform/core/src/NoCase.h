/*
 * Case-insensitive equality and suffix tests on byte strings, folding each byte through
 * std::tolower after widening it to unsigned char so bytes above 127 stay valid.
 */
#pragma once
// Program and library names compare ignoring case (the C locale's).

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vrdn::platform::detail {

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

inline bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    // Only the tail is compared, so "X.DLL" ends with ".dll".
    return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace vrdn::platform::detail
