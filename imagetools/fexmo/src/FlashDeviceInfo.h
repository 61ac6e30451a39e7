#pragma once
#include "flashimage/Geometry.h"

#include <cstdint>

namespace vrdn::fexmo {

// The flash geometry of one run, chosen with "-s", "-l" or "-g".
struct FlashDeviceInfo {
    std::uint32_t pageSize = 0;
    std::uint32_t pagesPerBlock = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t spareBytesPerPage = 0;
    std::uint8_t smallPage = 0; // set, and consulted by no action

    static FlashDeviceInfo For(flashimage::Geometry geometry);
    flashimage::FlashGeometry Geometry() const;
};

} // namespace vrdn::fexmo
