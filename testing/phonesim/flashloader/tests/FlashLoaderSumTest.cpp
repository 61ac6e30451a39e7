// The phone's sector sum against values worked out by hand.

#include <gtest/gtest.h>

#include <vector>

#include "phonesim/FlashLoaderSum.h"

namespace vrdn::phonesim {
namespace {

TEST(FlashLoaderSumTest, BytesAddUpModulo256) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t sum;
    };
    for (const Case &c : {
             Case{{}, 0x00}, Case{{0x61, 0x62, 0x63}, 0x26}, // 97 + 98 + 99 = 294 = 256 + 38
             Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFB},     // 5 x 255 = 1275 = 4 x 256 + 251
             Case{{0x80, 0x80}, 0x00}, Case{std::vector<uint8_t>(1000, 0x01), 0xE8}, // 1000 = 3 x 256 + 232
             Case{std::vector<uint8_t>(65537, 0xFF), 0xFF},   // 65537 x 255 = -65537 = -1 (mod 256)
             Case{std::vector<uint8_t>(0x84001, 0x7F), 0x7F}, // the largest sector and one byte
             Case{std::vector<uint8_t>(0x84000, 0xFF), 0x00}, // 0x84000 is a multiple of 256
         }) {
        EXPECT_EQ(c.sum, FlashLoaderSum(c.bytes.data(), c.bytes.size())) << c.bytes.size() << " bytes";
    }
}

TEST(FlashLoaderSumTest, EveryByteValueCountsOnce) {
    std::vector<uint8_t> all(256);
    for (unsigned at = 0; at < all.size(); ++at) {
        all[at] = static_cast<uint8_t>(at);
    }
    // 0 + 1 + ... + 255 = 32640 = 0x7F80
    EXPECT_EQ(0x80, FlashLoaderSum(all.data(), all.size()));
}

TEST(FlashLoaderSumTest, ASectorInPiecesSumsAsAWhole) {
    const std::vector<uint8_t> sector{0x61, 0x62, 0x63, 0xFF, 0xFF};
    // 0x61 + 0x62 = 0xC3; + 0x63 = 0x126 -> 0x26; + 0xFF + 0xFF = 0x224 -> 0x24
    const uint8_t first = FlashLoaderSum(sector.data(), 2);
    EXPECT_EQ(0xC3, first);
    EXPECT_EQ(0x24, FlashLoaderSum(sector.data() + 2, 3, first));
    EXPECT_EQ(0x24, FlashLoaderSum(sector.data(), sector.size()));
    EXPECT_EQ(0x10, FlashLoaderSum(nullptr, 0, 0x10));
}

} // namespace
} // namespace vrdn::phonesim
