#pragma once
#include "flashimage/RecordHeader.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace vrdn::fexmo {

// Pieces of a flash image file as the actions read them: whatever the file
// does not hold reads as 0.
struct HeaderWords {
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
};

std::array<std::uint8_t, 7> ReadSignature(std::FILE *in);
HeaderWords ReadHeaderWords(std::FILE *in);
flashimage::RecordHeader ReadRecordHeader(std::FILE *in);

} // namespace vrdn::fexmo
