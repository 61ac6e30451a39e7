#pragma once
// Texts read from profiles, variants and ini files may use '\'; inside the
// library every path uses '/'. Names in them are matched without regard to case.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "HexNumber.h"

namespace kestrant {

// A profile entry's file text holding a double quote is a value given in the
// profile itself: the characters after its first, at most this many, are the
// data (and what image preparation counts for it).
constexpr size_t kQuotedValueLength = 1022;

inline std::string ForwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The profile's "oem" entry holds a command for the phone, not an image.
inline bool IsCommandName(std::string_view name) { return EqualIgnoringCase(name, "oem"); }

} // namespace kestrant
