#pragma once
// Line rules shared by ini reads and writes, over char and wchar_t.

#include <cstddef>
#include <optional>
#include <string_view>

#include "AsciiNoCase.h"

namespace vrdn::platform::ini {

// CR, the DOS end-of-file mark and C white space are blanks.
template <class C> constexpr bool IsBlank(C c) {
    return c == C(' ') || c == C('\t') || c == C('\n') || c == C('\v') || c == C('\f') || c == C('\r') ||
           c == C(0x1A);
}

template <class C> std::basic_string_view<C> TrimLeft(std::basic_string_view<C> s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

template <class C> std::basic_string_view<C> TrimRight(std::basic_string_view<C> s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

template <class C> std::basic_string_view<C> Trim(std::basic_string_view<C> s) {
    return TrimRight(TrimLeft(s));
}

enum class LineKind { Empty, Section, Key, Other };

template <class C> struct Line {
    LineKind kind = LineKind::Empty;
    std::basic_string_view<C> name;  // section or key name
    std::basic_string_view<C> value; // key lines only
};

// line holds no LF.
template <class C> Line<C> Classify(std::basic_string_view<C> line) {
    Line<C> out;
    std::basic_string_view<C> s = TrimLeft(line);
    if (s.empty())
        return out;
    if (s.front() == C('[')) {
        size_t close = s.rfind(C(']'));
        if (close != std::basic_string_view<C>::npos) {
            out.kind = LineKind::Section;
            out.name = s.substr(1, close - 1);
            return out;
        }
    }
    s = TrimRight(s);
    size_t eq = s.find(C('='));
    if (eq == std::basic_string_view<C>::npos) {
        out.kind = LineKind::Other;
        return out;
    }
    out.kind = LineKind::Key;
    out.name = TrimRight(s.substr(0, eq));
    out.value = TrimLeft(s.substr(eq + 1));
    return out;
}

// Calls visit(start, end, hasLf) for every LF-ended line and the rest.
template <class C, class F> void ForEachLine(std::basic_string_view<C> text, F &&visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find(C('\n'), start);
        if (lf == std::basic_string_view<C>::npos) {
            visit(start, text.size(), false);
            return;
        }
        visit(start, lf, true);
        start = lf + 1;
    }
}

// The value of the first matching key of the first matching section.
template <class C>
std::optional<std::basic_string_view<C>>
FindValue(std::basic_string_view<C> text, std::basic_string_view<C> section, std::basic_string_view<C> key) {
    section = Trim(section);
    key = Trim(key);
    enum { Before, Inside, After } state = Before;
    std::optional<std::basic_string_view<C>> found;
    ForEachLine(text, [&](size_t start, size_t end, bool) {
        if (state == After || found)
            return;
        Line<C> line = Classify(text.substr(start, end - start));
        if (line.kind == LineKind::Section) {
            if (state == Inside)
                state = After;
            else if (detail::EqualsAsciiNoCase(line.name, section))
                state = Inside;
        } else if (state == Inside && line.kind == LineKind::Key &&
                   detail::EqualsAsciiNoCase(line.name, key)) {
            found = line.value;
        }
    });
    return found;
}

// A value of two or more characters in matching quotes loses them.
template <class C> std::basic_string_view<C> StripQuotes(std::basic_string_view<C> v) {
    if (v.size() >= 2 && (v.front() == C('"') || v.front() == C('\'')) && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

} // namespace vrdn::platform::ini
