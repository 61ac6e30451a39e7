#pragma once
// The reflected CRC-32 of IEEE 802.3, GPT and the sparse image (polynomial
// 0xEDB88320, all ones in and out).

#include <cstddef>
#include <cstdint>
#include <span>

namespace vrdn::formats {

// `crc` continues an earlier run: Crc32(b, Crc32(a)) == Crc32(a followed by b).
std::uint32_t Crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

} // namespace vrdn::formats
