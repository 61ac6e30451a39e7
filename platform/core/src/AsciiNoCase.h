#pragma once
// Comparison that ignores the case of the letters A to Z only: ini sections
// and keys, program and library names. Bytes and wide characters beyond
// ASCII compare as they are, whatever locale the process has set (Qt sets
// the user's).

#include <cstddef>
#include <string_view>

namespace vrdn::platform::detail {

template <class C> constexpr C AsciiLower(C c) {
    return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c;
}

template <class C>
constexpr bool EqualsAsciiNoCaseOf(std::basic_string_view<C> a, std::basic_string_view<C> b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

constexpr bool EqualsAsciiNoCase(std::string_view a, std::string_view b) { return EqualsAsciiNoCaseOf(a, b); }
constexpr bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    return EqualsAsciiNoCaseOf(a, b);
}

constexpr bool EndsWithAsciiNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsAsciiNoCase(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace vrdn::platform::detail
