// The host's sector sum against sums worked out by hand: every byte added,
// the total kept to its low 8 bits.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ByteSum.h"

namespace {

// name is streamed into each failure message, so a failing case can be told apart.
struct SumCase {
    const char *name;
    std::vector<uint8_t> bytes;
    uint32_t sum;
};

std::vector<uint8_t> Filled(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

// The uint8_t cast wraps past 0xFF, so Ramp(1027, 0) gives 0 to 255 four times and then 0, 1, 2.
std::vector<uint8_t> Ramp(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Each expected sum is the total's low byte: 1000 x 0xFF = 255000 = 0x3E418 gives 0x18, and
// 0x84001 ones give 0x84001, low byte 0x01.
TEST(ByteSumTest, LowEightBitsOfTheTotal) {
    const SumCase cases[] = {
        {"empty", {}, 0x00},
        {"three bytes", {0x01, 0x02, 0x03}, 0x06},
        {"carry out of the byte", {0xFF, 0x01}, 0x00},
        {"three halves", {0x80, 0x80, 0x80}, 0x80},
        {"17 bytes 0x10 to 0x20: 408", Ramp(17, 0x10), 0x98},
        {"1000 bytes of 0xFF: 255000", Filled(1000, 0xFF), 0x18},
        {"2049 bytes of 0xFF: 522495", Filled(2049, 0xFF), 0xFF},
        {"0 to 255 four times, then 0 1 2: 130563", Ramp(1027, 0x00), 0x03},
        {"0x84000 bytes of 0x01", Filled(0x84000, 0x01), 0x00},
        {"0x84001 bytes of 0x01", Filled(0x84001, 0x01), 0x01},
    };
    for (const SumCase &c : cases)
        EXPECT_EQ(kestrant::Sum8(c.bytes.data(), c.bytes.size()), c.sum) << c.name;
}

TEST(ByteSumTest, StartsAnywhereInMemory) {
    // 0x10 + 0x11 + ... + 0x2F = 16 x (0x10 + 0x2F) = 1008 = 0x3F0.
    const std::vector<uint8_t> bytes = Ramp(33, 0x0F);
    // Skipping the ramp's first byte shows the sum starts at the given pointer, not at the
    // vector's start.
    EXPECT_EQ(kestrant::Sum8(bytes.data() + 1, 32), 0xF0u);
}

} // namespace
