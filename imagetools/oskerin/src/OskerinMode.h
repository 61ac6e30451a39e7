#pragma once
#include <cstdint>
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
// regard to case; any other word carries a base address behind its first x.
ModeChoice ChooseMode(const std::string &modeWord, const std::string &fourth);

// Hexadecimal digits behind the first x or X, up to the first other
// character; none (or no x at all) gives 0; the last eight digits count.
std::uint32_t ParseBaseAddress(const std::string &modeWord);

} // namespace vrdn::oskerin
