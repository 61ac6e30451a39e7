/*
 * Table-driven CRC-32. A 256-entry table is built at compile time from the reflected polynomial,
 * then each byte costs one lookup.
 */
#include "vrdn/formats/Crc32.h"

#include <array>

namespace vrdn::formats {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            // Reflected form: shift right, and xor in the polynomial when the bit shifted out was
            // 1.
            c = (c & 1u) ? (kPolynomial ^ (c >> 1)) : (c >> 1);
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

} // namespace

std::uint32_t Crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc) {
    // Inverting on entry and exit lets a returned value seed the next call; empty input returns
    // crc unchanged.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = kTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    return Crc32(data.data(), data.size(), crc);
}

} // namespace vrdn::formats
