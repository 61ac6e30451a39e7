#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vrdn::oskerin {

enum class Mode {
    Checksum,    // size field behind the marker at 0x20, padding, 8-bit checksum
    Bootcode,    // size field at 0x20, last word replaced by a 16-bit checksum
    Nandboot,    // as Checksum with the marker at 0x60
    BaseAddress, // 8-byte load header in front of the image
};

struct ModeChoice {
    Mode mode = Mode::BaseAddress;
    std::uint32_t baseAddress = 0;
};

// The mode word (and, for "checksum", the fourth argument) compared without
// regard to case; any other word must be a base address, else nothing.
std::optional<ModeChoice> ChooseMode(const std::string &modeWord, const std::string &fourth);

// A hexadecimal address of at most 32 bits, with an optional 0x or x and
// blanks around it; any other word is none: a mistyped mode must not load at 0.
std::optional<std::uint32_t> ParseBaseAddress(const std::string &modeWord);

} // namespace vrdn::oskerin
