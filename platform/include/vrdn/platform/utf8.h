#pragma once
// UTF-8 encoding of single characters, for callers that decide themselves
// what becomes of a character that is not Unicode.

#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

// Appends the UTF-8 bytes of c to out; false, with nothing appended, when c
// is not a Unicode scalar value (a surrogate or above U+10FFFF).
VRDN_PLATFORM_API bool AppendUtf8(std::string &out, char32_t c);

} // namespace vrdn::platform
