#pragma once
// Byte order and the 8-bit sum of blocks.

#include <cstddef>
#include <cstdint>

namespace sorvind {

constexpr uint32_t SwapBytes32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

constexpr uint16_t SwapBytes16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

// The sum of the bytes modulo 256.
uint8_t ByteSum8(const void *buffer, size_t length);

// Reverses each whole 32-bit word in place; a tail of 1 to 3 bytes stays.
void SwapWords32(uint8_t *buffer, size_t length);

} // namespace sorvind
