/*
 * Checks the little- and big-endian load and store helpers at 16, 32 and 64 bits. The cases cover
 * evaluation at compile time through static_assert, unaligned addresses, and bytes with the top
 * bit set, where any sign extension would show. Stores are written between guard bytes of 0x55, so
 * a write outside the field changes the expected array.
 */
#include "vrdn/formats/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>

namespace vrdn::formats {
namespace {

// All eight bytes differ, so any swapped or misplaced byte changes the result.
constexpr std::array<std::uint8_t, 8> kBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// Usable where a constant is needed.
static_assert(LoadLe32(kBytes.data()) == 0x67452301u);
// Bytes 6 and 7 are 0xCD and 0xEF; big-endian puts the first one on top.
static_assert(LoadBe16(kBytes.data() + 6) == 0xCDEFu);

TEST(ByteOrderTest, LoadsEachWidthInBothOrders) {
    EXPECT_EQ(LoadLe16(kBytes.data()), 0x2301u);
    EXPECT_EQ(LoadLe32(kBytes.data()), 0x67452301u);
    EXPECT_EQ(LoadLe64(kBytes.data()), 0xEFCDAB8967452301ull);
    EXPECT_EQ(LoadBe16(kBytes.data()), 0x0123u);
    EXPECT_EQ(LoadBe32(kBytes.data()), 0x01234567u);
    EXPECT_EQ(LoadBe64(kBytes.data()), 0x0123456789ABCDEFull);
    // Unaligned and with the top bit set in every byte.
    const std::array<std::uint8_t, 9> high{0x00, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8};
    // Starting at offset 1 makes every load unaligned.
    EXPECT_EQ(LoadLe16(high.data() + 1), 0xF2F1u);
    EXPECT_EQ(LoadLe32(high.data() + 1), 0xF4F3F2F1u);
    EXPECT_EQ(LoadLe64(high.data() + 1), 0xF8F7F6F5F4F3F2F1ull);
    EXPECT_EQ(LoadBe64(high.data() + 1), 0xF1F2F3F4F5F6F7F8ull);
}

TEST(ByteOrderTest, StoresEachWidthInBothOrdersAndTouchesNothingElse) {
    std::array<std::uint8_t, 10> out{};
    out.fill(0x55);
    StoreLe64(out.data() + 1, 0x0123456789ABCDEFull);
    EXPECT_EQ(out,
              (std::array<std::uint8_t, 10>{0x55, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0x55}));
    StoreBe64(out.data() + 1, 0x0123456789ABCDEFull);
    EXPECT_EQ(out,
              (std::array<std::uint8_t, 10>{0x55, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x55}));
    // The two 32-bit stores fill bytes 1 to 8 back to back, one the byte-reverse of the other.
    StoreLe32(out.data() + 1, 0xA1B2C3D4u);
    StoreBe32(out.data() + 5, 0xA1B2C3D4u);
    EXPECT_EQ(out,
              (std::array<std::uint8_t, 10>{0x55, 0xD4, 0xC3, 0xB2, 0xA1, 0xA1, 0xB2, 0xC3, 0xD4, 0x55}));
    // Only bytes 1 to 4 change; bytes 5 to 8 keep the big-endian word stored before.
    StoreLe16(out.data() + 1, 0xBEEF);
    StoreBe16(out.data() + 3, 0xBEEF);
    EXPECT_EQ(out,
              (std::array<std::uint8_t, 10>{0x55, 0xEF, 0xBE, 0xBE, 0xEF, 0xA1, 0xB2, 0xC3, 0xD4, 0x55}));
}

} // namespace
} // namespace vrdn::formats
