#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Header words, checksum places and the compile's fixed dependent bytes.
inline constexpr uint16_t kIndependentHeader = 26;
inline constexpr uint16_t kDependentHeader = 1;
inline constexpr std::size_t kIndependentChecksumOffset = 71654;
inline constexpr std::size_t kIndependentChecksumSpan = 72238;
inline constexpr std::size_t kDependentChecksumOffset = 5908;

// XOR of the little-endian 16-bit words of a buffer; an odd last byte counts
// as the low byte of a final word.
uint16_t ComputeWordXor(std::span<const uint8_t> bytes);

// Luhn check digit of 14 decimal digits (0 for anything else than 14 digits).
uint16_t ComputeImeiCheckDigit(const char *digits);

// Clears the whole area and writes the defaults.
void LoadDefaultSysparm(CompilerState &state);

// Header words of both images, then both checksums.
void StampHeadersAndChecksums(CompilerState &state);

// The image kind a file type names (1 independent, 2 dependent, 3 and 4 the
// area); false for any other type.
bool ImageKindOfType(int type, ImageKind *kind);

} // namespace vrdn::sysparm
