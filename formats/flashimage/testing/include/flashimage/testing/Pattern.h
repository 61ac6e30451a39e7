#pragma once
#include <cstddef>
#include <string>

namespace vrdn::flashimage::testing {

// Bytes that depend on their position and on the image they belong to,
// (i * 7 + image) & 0xFF, so a byte that lands in the wrong place shows.
std::string PatternBytes(std::size_t size, unsigned image, std::size_t firstIndex = 0);

} // namespace vrdn::flashimage::testing
