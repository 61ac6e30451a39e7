/*
 * Checks ImageView, a typed little-endian reader and writer over one image of a shared
 * 0x420000-byte area. The independent image starts at byte 0 of the area, the dependent image at
 * 0x20000, and the Area kind spans the whole buffer. Every access must fit inside its own image,
 * or nothing is stored.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ImageView.h"

namespace vrdn::sysparm {
namespace {

TEST(ImageView, StoresLittleEndianAtImageOffsets) {
    std::vector<uint8_t> area(0x420000, 0);
    ImageView dep(area, ImageKind::Dependent);
    ASSERT_TRUE(dep.PutU16(14, 0x1234));
    // As 32 bits, -2 is 0xFFFFFFFE, so bytes 20 to 23 of the image hold FE FF FF FF; the checks
    // look at the lowest and the highest of them.
    ASSERT_TRUE(dep.PutS32(20, -2));
    EXPECT_EQ(area[0x20000 + 14], 0x34);
    EXPECT_EQ(area[0x20000 + 15], 0x12);
    EXPECT_EQ(area[0x20000 + 20], 0xFE);
    EXPECT_EQ(area[0x20000 + 23], 0xFF);
    // Reading back with the other signedness gives the same bytes: 0x1234 fits an int16, and
    // GetU32 of the stored -2 yields its two's complement.
    EXPECT_EQ(dep.GetS16(14).value(), 0x1234);
    EXPECT_EQ(dep.GetU32(20).value(), 0xFFFFFFFEu);
}

// A store that would cross the end of its image is refused whole.
TEST(ImageView, RefusesAccessOutsideItsImage) {
    std::vector<uint8_t> area(0x420000, 0);
    struct Case {
        ImageKind kind;
        std::size_t lastByte;
    };
    const Case cases[] = {
        {ImageKind::Independent, 72239}, {ImageKind::Dependent, 5909}, {ImageKind::Area, 0x41FFFF}};
    for (const auto &c : cases) {
        ImageView view(area, c.kind);
        // For Dependent, lastByte 5909 is the final byte of its 5910; each wider access below
        // reaches at least one byte past it, e.g. PutU32 at 5907 needs bytes 5907 to 5910.
        EXPECT_TRUE(view.PutU8(c.lastByte, 1));
        EXPECT_FALSE(view.PutU8(c.lastByte + 1, 1));
        EXPECT_FALSE(view.PutU16(c.lastByte, 0xFFFF));
        EXPECT_FALSE(view.PutU32(c.lastByte - 2, 0xFFFFFFFF));
        // The largest size_t offset must be refused even though offset plus width wraps around to
        // a small number.
        EXPECT_FALSE(view.PutS16(static_cast<std::size_t>(-1), 1));
        EXPECT_FALSE(view.GetU16(c.lastByte).has_value());
        EXPECT_FALSE(view.GetS32(c.lastByte - 1).has_value());
        const std::array<uint8_t, 3> three{9, 9, 9};
        EXPECT_FALSE(view.PutBytes(c.lastByte - 1, three));
    }
    // Only the three single bytes were written.
    std::size_t set = 0;
    // Each refused store, including the three-byte PutBytes that would write two bytes in range,
    // must leave every byte untouched, so only the three accepted single bytes are nonzero.
    for (uint8_t b : area) {
        set += b != 0 ? 1 : 0;
    }
    EXPECT_EQ(set, 3u);
    EXPECT_EQ(area[72239], 1);
    EXPECT_EQ(area[0x20000 + 5909], 1);
    EXPECT_EQ(area[0x41FFFF], 1);
}

} // namespace
} // namespace vrdn::sysparm
