/*
 * Fills a string with ((firstIndex + i) * 7 + image) & 0xFF, so a pattern starting at firstIndex
 * equals the tail of a longer pattern.
 */
#include "flashimage/testing/Pattern.h"

namespace vrdn::flashimage::testing {

std::string PatternBytes(std::size_t size, unsigned image, std::size_t firstIndex) {
    constexpr std::size_t kStep = 7;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(((firstIndex + i) * kStep + image) & 0xFF);
    }
    return bytes;
}

} // namespace vrdn::flashimage::testing
