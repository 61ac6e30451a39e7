/*
 * Test helpers that turn int literals into byte vectors, strings into byte views, and arrays into
 * vectors that gtest can compare.
 */
#pragma once
// Byte views for the tests: literals in, spans out.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace vrdn::formats {

// Each int is cut to its low 8 bits, so -1 becomes 0xFF.
inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// The span points into the string, which must outlive it. A temporary string lasts only to the end
// of the full expression, which is enough for the Crc32 calls in the tests.
inline std::span<const std::uint8_t> View(const std::string &bytes) {
    return {reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()};
}

template <std::size_t N> std::vector<std::uint8_t> AsVector(const std::array<std::uint8_t, N> &bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace vrdn::formats
