#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace vrdn::fexmo {

// One parsed line of an image list.
struct ImageListEntry {
    std::wstring name;
    std::uint32_t address = 0;
    bool eboot = false;
};

// Fills `entry` from one list line: name, hexadecimal address, and "eboot"
// (exact case) as third token; further tokens are reported on `err` and
// ignored (`err` may be null: no report). False for a comment, an empty line or a name without address
// (the name may already be set then).
bool Parse_Input_Line(const std::wstring &line, ImageListEntry &entry, std::FILE *err);

} // namespace vrdn::fexmo
