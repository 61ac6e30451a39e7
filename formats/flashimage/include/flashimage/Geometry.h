#pragma once
#include "flashimage/Signature.h"

#include <cstdint>

namespace vrdn::flashimage {

// The three NAND flash geometries the files are cut for.
enum class Geometry {
    SmallPage, // 512-byte pages (the default)
    LargePage, // 2 KiB pages
    GiantPage, // 4 KiB pages
};

struct FlashGeometry {
    std::uint32_t pageSize = 0;
    std::uint32_t pagesPerBlock = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t spareBytesPerPage = 0;
};

// Every WinMobile page carries this many bytes beyond its data.
inline constexpr std::uint32_t kWinMobileBytesPerPage = 8;

FlashGeometry GeometryOf(Geometry geometry);

// Data length of one record of a file of the given kind: a RAW NUCLEUS record
// is one erase block, a NUCLEUS FFS record one block of pages with their spare
// bytes, a WinMobile record one block of pages with 8 more bytes each.
// 0 for Raw.
std::uint32_t RecordLength(FileKind kind, const FlashGeometry &geometry);
std::uint32_t RecordLength(FileKind kind, Geometry geometry);

// Length of a WinMobile record, also of those appended to a NUCLEUS file.
std::uint32_t WinMobileRecordLength(const FlashGeometry &geometry);
std::uint32_t WinMobileRecordLength(Geometry geometry);

// D: how much longer a WinMobile record is than one block (8 bytes per page).
// Rebasing a WinMobile record to its flash address takes D off per record.
std::uint32_t WinMobileExcess(const FlashGeometry &geometry);
std::uint32_t WinMobileExcess(Geometry geometry);

} // namespace vrdn::flashimage
