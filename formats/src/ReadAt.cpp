/*
 * Adapts a byte span to the ReadAt callback: a read copies the requested range, or returns false
 * when any part of it lies past the end.
 */
#include "vrdn/formats/ReadAt.h"

#include <algorithm>

namespace vrdn::formats {

ReadAt ReadFromMemory(std::span<const std::uint8_t> bytes) {
    return [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        // Checking offset first keeps the subtraction from wrapping. A zero-length read exactly at
        // the end succeeds.
        if (offset > bytes.size() || out.size() > bytes.size() - offset) {
            return false;
        }
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    };
}

} // namespace vrdn::formats
