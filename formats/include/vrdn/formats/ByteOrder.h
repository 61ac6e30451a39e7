/*
 * Loads and stores of 16-, 32- and 64-bit words through byte pointers, little- and big-endian.
 * Each wider width is built from two halves of the next narrower one. Little-endian puts the low
 * half at the lower address; big-endian puts the high half first. None checks bounds: 2, 4 or 8
 * bytes from p must be there.
 */
#pragma once
// Fixed-width words of files and frames, built byte by byte so that neither
// the host's byte order nor its alignment matters.

#include <cstdint>

namespace vrdn::formats {

constexpr std::uint16_t LoadLe16(const std::uint8_t *p) {
    // Both bytes promote to int before the shift, so p[1] << 8 cannot overflow; bytes 34 12 give
    // 0x1234.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint32_t LoadLe32(const std::uint8_t *p) {
    // The high half is widened to 32 bits before its shift by 16; bytes 01 02 03 04 give
    // 0x04030201.
    return static_cast<std::uint32_t>(LoadLe16(p)) | static_cast<std::uint32_t>(LoadLe16(p + 2)) << 16;
}

constexpr std::uint64_t LoadLe64(const std::uint8_t *p) {
    return static_cast<std::uint64_t>(LoadLe32(p)) | static_cast<std::uint64_t>(LoadLe32(p + 4)) << 32;
}

constexpr void StoreLe16(std::uint8_t *p, std::uint16_t value) {
    // The cast keeps only the low 8 bits of each shifted value.
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void StoreLe32(std::uint8_t *p, std::uint32_t value) {
    StoreLe16(p, static_cast<std::uint16_t>(value));
    StoreLe16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr void StoreLe64(std::uint8_t *p, std::uint64_t value) {
    StoreLe32(p, static_cast<std::uint32_t>(value));
    StoreLe32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

constexpr std::uint16_t LoadBe16(const std::uint8_t *p) {
    // Bytes 12 34 give 0x1234, the first byte being the high one.
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

constexpr std::uint32_t LoadBe32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(LoadBe16(p)) << 16 | static_cast<std::uint32_t>(LoadBe16(p + 2));
}

constexpr std::uint64_t LoadBe64(const std::uint8_t *p) {
    // Bytes 01 to 08 give 0x0102030405060708.
    return static_cast<std::uint64_t>(LoadBe32(p)) << 32 | static_cast<std::uint64_t>(LoadBe32(p + 4));
}

constexpr void StoreBe16(std::uint8_t *p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}

constexpr void StoreBe32(std::uint8_t *p, std::uint32_t value) {
    StoreBe16(p, static_cast<std::uint16_t>(value >> 16));
    StoreBe16(p + 2, static_cast<std::uint16_t>(value));
}

constexpr void StoreBe64(std::uint8_t *p, std::uint64_t value) {
    StoreBe32(p, static_cast<std::uint32_t>(value >> 32));
    StoreBe32(p + 4, static_cast<std::uint32_t>(value));
}

} // namespace vrdn::formats
