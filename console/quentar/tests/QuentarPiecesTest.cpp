/*
 * Tests the speed decoding and the flash driver marker search on their own, without a port. Each
 * accepted argument must give its expected code and rate, and each rejected one nullopt. The
 * marker search runs on temporary files built from strings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FlashDriverMarker.h"
#include "QuentarSpeed.h"

using namespace vrdn::console;

TEST(QuentarSpeedTest, ArgumentFormsGiveTheirCodesAndRates) {
    struct Case {
        const char *argument;
        int code;
        uint32_t rate;
    };
    const Case cases[] = {
        {"0", 0, 110},        {"7", 7, 28800},     {"9", 9, 57600},    {"115", 10, 115200},
        {"1152", 10, 115200}, {"a", 10, 115200},   {"A", 10, 115200},  {"230", 11, 230400},
        {"B", 11, 230400},    {"460", 12, 460800}, {"c", 12, 460800},  {"921", 13, 921600},
        {"d", 13, 921600},    {"e", 14, 1228800},  {"F", 15, 1843200}, {"g", 16, 3686400},
        {"11", 1, 300},       {"92", 9, 57600},    {"dx", 13, 921600},
    };
    for (const Case &c : cases) {
        const auto speed = DecodeQuentarSpeed(c.argument);
        ASSERT_TRUE(speed.has_value()) << c.argument;
        EXPECT_EQ(speed->code, c.code) << c.argument;
        EXPECT_EQ(speed->rate, c.rate) << c.argument;
    }
    // A leading space or minus sign is not skipped, so " 1" and "-1" are rejected like "h" and
    // "z".
    for (const char *wrong : {"h", "H", "", "-1", " 1", "z"}) {
        EXPECT_FALSE(DecodeQuentarSpeed(wrong).has_value()) << wrong;
    }
}

namespace {
bool MarkerIn(const std::string &bytes) {
    // The file is passed without a rewind after the write; the search rewinds it itself.
    std::FILE *file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    const bool found = ImageHoldsFlashDriverMarker(file);
    std::fclose(file);
    return found;
}
} // namespace

TEST(FlashDriverMarkerTest, FindsTheMarkerWhereverItStands) {
    EXPECT_TRUE(MarkerIn("FLASH_DRIVER_ID_TAG"));
    EXPECT_TRUE(MarkerIn("xyzFLASH_DRIVER_ID_TAGxyz"));
    // Behind a partial match: a restarting byte-by-byte search misses these.
    EXPECT_TRUE(MarkerIn("FFLASH_DRIVER_ID_TAG"));
    EXPECT_TRUE(MarkerIn("FLASH_DRIVERFLASH_DRIVER_ID_TAG"));
    EXPECT_FALSE(MarkerIn("FLASH_DRIVER_ID_TA"));
    EXPECT_FALSE(MarkerIn("FLASH_DRIVER_ID_tag"));
    EXPECT_FALSE(MarkerIn(""));
}

TEST(FlashDriverMarkerTest, FindsAMarkerAcrossReadChunks) {
    // The lengths sit around the 65536-byte read chunk. With them the marker straddles the first
    // boundary, ends exactly on it, begins right after it, or begins on the last byte of the
    // second chunk. The all-F run also makes every F a possible partial start.
    for (size_t before : {65536 - 10, 65536 - 19, 65536, 2 * 65536 - 1}) {
        EXPECT_TRUE(MarkerIn(std::string(before, 'F') + "FLASH_DRIVER_ID_TAG")) << before;
        EXPECT_FALSE(MarkerIn(std::string(before, 'F') + "FLASH_DRIVER_ID_TA")) << before;
    }
}
