/*
 * Maps each Geometry to fixed page, block and spare sizes, and derives per-kind record lengths
 * from them. Every helper has a FlashGeometry form holding the arithmetic and an enum form that
 * only looks up the table.
 */
#include "flashimage/Geometry.h"

namespace vrdn::flashimage {

namespace {
// Fields are page size, pages per block, block size and spare bytes per page. Block size is page
// size times pages per block: 512 * 32 = 0x4000.
constexpr FlashGeometry kSmallPage{512, 32, 0x4000, 16};
constexpr FlashGeometry kLargePage{2048, 64, 0x20000, 64};
constexpr FlashGeometry kGiantPage{4096, 64, 0x40000, 128};
} // namespace

FlashGeometry GeometryOf(Geometry geometry) {
    switch (geometry) {
    case Geometry::LargePage:
        return kLargePage;
    case Geometry::GiantPage:
        return kGiantPage;
    case Geometry::SmallPage:
        // SmallPage, and any value outside the enum, fall through to the small-page table.
        break;
    }
    return kSmallPage;
}

std::uint32_t RecordLength(FileKind kind, const FlashGeometry &geometry) {
    switch (kind) {
    case FileKind::Nucleus:
        return geometry.blockSize;
    case FileKind::NucleusFfs:
        // Small page: (512 + 16) * 32 = 0x4200.
        return (geometry.pageSize + geometry.spareBytesPerPage) * geometry.pagesPerBlock;
    case FileKind::WinMobile:
        return WinMobileRecordLength(geometry);
    case FileKind::Raw:
        break;
    }
    return 0;
}

std::uint32_t RecordLength(FileKind kind, Geometry geometry) {
    return RecordLength(kind, GeometryOf(geometry));
}

std::uint32_t WinMobileRecordLength(const FlashGeometry &geometry) {
    // Small page: (512 + 8) * 32 = 0x4100.
    return (geometry.pageSize + kWinMobileBytesPerPage) * geometry.pagesPerBlock;
}

std::uint32_t WinMobileRecordLength(Geometry geometry) { return WinMobileRecordLength(GeometryOf(geometry)); }

std::uint32_t WinMobileExcess(const FlashGeometry &geometry) {
    // Small page: 8 * 32 = 0x100. Large and giant pages: 8 * 64 = 0x200.
    return kWinMobileBytesPerPage * geometry.pagesPerBlock;
}

std::uint32_t WinMobileExcess(Geometry geometry) { return WinMobileExcess(GeometryOf(geometry)); }

} // namespace vrdn::flashimage
