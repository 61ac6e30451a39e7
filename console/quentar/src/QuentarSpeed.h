#pragma once
// The uploader's speed argument: a code 0 to 16 and the rate of its table.

#include <cstdint>
#include <optional>

namespace vrdn::console {

struct QuentarSpeed {
    int code = 0;
    uint32_t rate = 0;
};

// "115", "230", "460", "921" on the first three characters, else the first
// character "0"-"9" or "a"-"g" in either case; nullopt for anything else.
std::optional<QuentarSpeed> DecodeQuentarSpeed(const char *argument);
// The table rate of a code 0 to 16.
uint32_t QuentarRate(int code);

} // namespace vrdn::console
