/*
 * Moves flash sizes between a flashimage geometry preset and FlashDeviceInfo. For copies the
 * preset's four sizes and sets smallPage to 1 only for SmallPage, and Geometry packs the four
 * sizes back.
 */
#include "FlashDeviceInfo.h"

namespace vrdn::fexmo {

FlashDeviceInfo FlashDeviceInfo::For(flashimage::Geometry geometry) {
    const flashimage::FlashGeometry g = flashimage::GeometryOf(geometry);
    FlashDeviceInfo info;
    info.pageSize = g.pageSize;
    info.pagesPerBlock = g.pagesPerBlock;
    info.blockSize = g.blockSize;
    info.spareBytesPerPage = g.spareBytesPerPage;
    info.smallPage = geometry == flashimage::Geometry::SmallPage ? 1 : 0;
    return info;
}

flashimage::FlashGeometry FlashDeviceInfo::Geometry() const {
    return {pageSize, pagesPerBlock, blockSize, spareBytesPerPage};
}

} // namespace vrdn::fexmo
