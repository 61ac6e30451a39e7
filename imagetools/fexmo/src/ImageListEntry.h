#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace vrdn::fexmo {

// One parsed line of an image list.
struct ImageListEntry {
    std::wstring name;
    std::optional<std::uint32_t> address; // nothing when the token is not wholly a hexadecimal number
    bool eboot = false;
};

// Fills `entry` from one list line: name, hexadecimal address (see
// ParseHexWord; the caller refuses a line whose address reads as nothing), and "eboot"
// (exact case) as third token; further tokens are reported on `err` and
// ignored (`err` may be null: no report). False for a comment, an empty line or a name without address
// (the name may already be set then).
bool Parse_Input_Line(const std::wstring &line, ImageListEntry &entry, std::FILE *err);

} // namespace vrdn::fexmo
