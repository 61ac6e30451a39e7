/*
 * Checks the CRC-32 routine against fixed values, including empty and single-zero input, and
 * checks that passing an earlier result as the second argument continues the sum across any split.
 */
#include "vrdn/formats/Crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "Bytes.h"

namespace vrdn::formats {
namespace {

TEST(Crc32Test, KnownValues) {
    EXPECT_EQ(Crc32(View("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(View("")), 0u);
    EXPECT_EQ(Crc32(View(std::string(1, '\0'))), 0xD202EF8Du);
    EXPECT_EQ(Crc32(View("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

TEST(Crc32Test, ContinuesAnEarlierRun) {
    const std::string text = "123456789";
    // Every cut from 0 to 9 is tried, including an empty head and an empty tail; each continues
    // from the head's CRC.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::uint32_t head = Crc32(View(text.substr(0, cut)));
        EXPECT_EQ(Crc32(View(text.substr(cut)), head), 0xCBF43926u) << cut;
    }
}

} // namespace
} // namespace vrdn::formats
