/*
 * Checks every derived record length against hand-computed values, once per geometry through a
 * parameterized suite, then spot-checks the raw fields. The cases show that a NUCLEUS record is
 * one block and that the WinMobile excess is the record length minus the block.
 */
#include "flashimage/Geometry.h"

#include <gtest/gtest.h>

namespace vrdn::flashimage {
namespace {

struct LengthCase {
    Geometry geometry;
    std::uint32_t blockSize;
    std::uint32_t nucleus;
    std::uint32_t nucleusFfs;
    std::uint32_t winMobile;
    std::uint32_t excess;
};

// Names a failing case by its block size instead of the raw struct bytes.
void PrintTo(const LengthCase &c, std::ostream *os) { *os << "block 0x" << std::hex << c.blockSize; }

class FlashImageGeometryTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FlashImageGeometryTest, RecordLengthsFollowTheGeometry) {
    const LengthCase &c = GetParam();
    EXPECT_EQ(GeometryOf(c.geometry).blockSize, c.blockSize);
    EXPECT_EQ(RecordLength(FileKind::Nucleus, c.geometry), c.nucleus);
    EXPECT_EQ(RecordLength(FileKind::NucleusFfs, c.geometry), c.nucleusFfs);
    EXPECT_EQ(RecordLength(FileKind::WinMobile, c.geometry), c.winMobile);
    EXPECT_EQ(RecordLength(FileKind::Raw, c.geometry), 0u);
    EXPECT_EQ(WinMobileRecordLength(c.geometry), c.winMobile);
    EXPECT_EQ(WinMobileExcess(c.geometry), c.excess);
    // Small page: 0x4100 - 0x4000 = 0x100.
    EXPECT_EQ(WinMobileRecordLength(c.geometry) - c.blockSize, c.excess);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, FlashImageGeometryTest,
    ::testing::Values(LengthCase{Geometry::SmallPage, 0x4000, 0x4000, 0x4200, 0x4100, 0x100},
                      LengthCase{Geometry::LargePage, 0x20000, 0x20000, 0x21000, 0x20200, 0x200},
                      LengthCase{Geometry::GiantPage, 0x40000, 0x40000, 0x42000, 0x40200, 0x200}));

TEST(FlashImageGeometryFieldsTest, PageSizesAndSpareBytes) {
    const FlashGeometry large = GeometryOf(Geometry::LargePage);
    EXPECT_EQ(large.pageSize, 2048u);
    EXPECT_EQ(large.pagesPerBlock, 64u);
    EXPECT_EQ(large.spareBytesPerPage, 64u);
    const FlashGeometry small = GeometryOf(Geometry::SmallPage);
    EXPECT_EQ(small.pageSize, 512u);
    EXPECT_EQ(small.pagesPerBlock, 32u);
    EXPECT_EQ(small.spareBytesPerPage, 16u);
    EXPECT_EQ(GeometryOf(Geometry::GiantPage).spareBytesPerPage, 128u);
}

} // namespace
} // namespace vrdn::flashimage
