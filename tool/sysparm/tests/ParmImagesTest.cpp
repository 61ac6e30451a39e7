/*
 * Checks LoadDefaultSysparm against an expected area built by hand byte for byte, including that
 * everything else is cleared. It then checks StampHeadersAndChecksums, which writes a header word
 * and a checksum word so that each image's words XOR to zero, and the helpers ComputeWordXor and
 * ComputeImeiCheckDigit. Le16 and Le32 read the area directly, apart from ImageView.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "CompilerState.h"
#include "ParmImages.h"

namespace vrdn::sysparm {
namespace {

uint16_t Le16(const std::vector<uint8_t> &area, std::size_t at) {
    return static_cast<uint16_t>(area[at] | (area[at + 1] << 8));
}

uint32_t Le32(const std::vector<uint8_t> &area, std::size_t at) {
    return Le16(area, at) | (static_cast<uint32_t>(Le16(area, at + 2)) << 16);
}

// Every default at its place, and nothing else in the whole area.
TEST(ParmImages, DefaultsSitAtTheirPlacesAndAllElseIsZero) {
    CompilerState state;
    // The area is filled and marked as written outside the images, so the defaults must clear all
    // 0x420000 bytes, not just the two images.
    state.area.assign(state.area.size(), 0xA5);
    state.areaOutsideImagesWritten = true; // as after reading a whole-area file
    LoadDefaultSysparm(state);

    std::vector<uint8_t> expected(0x420000, 0);
    // Writes 16-bit values little-endian at consecutive word places.
    auto words = [&](std::size_t at, std::initializer_list<uint16_t> values) {
        for (uint16_t v : values) {
            expected[at] = static_cast<uint8_t>(v);
            expected[at + 1] = static_cast<uint8_t>(v >> 8);
            at += 2;
        }
    };
    // Each 32-bit value is stored as its low word and then its high word.
    auto longs = [&](std::size_t at, std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) {
            words(at, {static_cast<uint16_t>(v), static_cast<uint16_t>(v >> 16)});
            at += 4;
        }
    };
    words(27078, {3});
    words(26676, {81, 57, 27, 28, 32});
    words(34146, {1750, 2030, 23,   48,   5319, 7069, 40,   2,    70,   1750, 2030, 23,   48,  5319,
                  7069, 40,   2,    70,   12,   4,    16,   430,  0,    7,    532,  0,    6,   2000,
                  5000, 2000, 3000, 2000, 5000, 2000, 5000, 2000, 2000, 2000, 1500, 2000, 5000});
    const uint16_t sets[] = {3200, 8192, 30, 70, 125, 5000, 32767, 24, 6};
    // Nine sets of eight words, each set 28 bytes apart, in two copies; set 1, entry 0 sits at
    // 34228 + 28 = 34256, and the other six words of each set stay zero.
    for (std::size_t i = 0; i < 9; ++i) {
        for (std::size_t e = 0; e < 8; ++e) {
            words(34228 + 28 * i + 2 * e, {sets[i]});
            words(34480 + 28 * i + 2 * e, {sets[i]});
        }
    }
    longs(34772, {7595428, 7595428});
    longs(34784, {7626788, 7626788});
    longs(34796, {6536612, 6536612});
    longs(34808, {7613348, 7613348});
    const uint8_t sim[] = {30, 31, 97, 191, 247, 0, 0, 0, 12, 0, 0, 0, 0, 0, 10, 10};
    for (std::size_t i = 0; i < sizeof sim; ++i) {
        expected[33706 + i] = sim[i];
    }
    expected[33738] = 1;
    words(24440, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    words(24724, {0xFFFF});
    words(24728, {1, 1});
    words(72122, {31, 0, 3, 4, 6, 7, 7, 8, 9});
    words(31234, {1023});

    // ASSERT stops at the first byte that differs and reports its offset.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(state.area[i], expected[i]) << "offset " << i;
    }
    EXPECT_EQ(Le16(state.area, 24720), 0); // UMTS_LOSSLESS_SRNS has no default
    EXPECT_EQ(Le32(state.area, 34776), 7595428u);
}

// Without a whole-area read only the images need clearing; they are cleared.
TEST(ParmImages, DefaultsClearBothImagesEveryTime) {
    CompilerState state;
    // Only the independent image's 72240 bytes and the dependent image's 5910 bytes are dirtied,
    // with no whole-area flag set.
    std::fill(state.area.begin(), state.area.begin() + 72240, uint8_t{0xA5});
    std::fill(state.area.begin() + 0x20000, state.area.begin() + 0x20000 + 5910, uint8_t{0xA5});
    LoadDefaultSysparm(state);
    EXPECT_EQ(state.area[72239], 0);
    EXPECT_EQ(state.area[0x20000], 0);
    EXPECT_EQ(state.area[0x20000 + 5909], 0);
    EXPECT_EQ(Le16(state.area, 72122), 31);
}

TEST(ParmImages, StampedImagesXorToZeroOverTheirChecksumSpans) {
    CompilerState state;
    LoadDefaultSysparm(state);
    StampHeadersAndChecksums(state);
    // Header words: 26 in the independent image and 1 in the dependent one.
    EXPECT_EQ(Le16(state.area, 0), 26);
    EXPECT_EQ(Le16(state.area, 0x20000), 1);
    uint16_t ind = 0;
    // Words 0 to 36118 span bytes 0 to 72237 of the independent image; words 0 to 2954 span bytes
    // 0 to 5909 of the dependent one.
    for (std::size_t w = 0; w <= 36118; ++w) {
        ind ^= Le16(state.area, 2 * w);
    }
    uint16_t dep = 0;
    for (std::size_t w = 0; w <= 2954; ++w) {
        dep ^= Le16(state.area, 0x20000 + 2 * w);
    }
    EXPECT_EQ(ind, 0);
    EXPECT_EQ(dep, 0);
    // Only the header word counts in the dependent image here.
    EXPECT_EQ(Le16(state.area, 0x20000 + 5908), 1);

    // A stale checksum word does not leak into the next sum.
    state.area[71654] = 0x77;
    StampHeadersAndChecksums(state);
    ind = 0;
    // The XOR must vanish again after the stray byte is changed and the images are stamped once
    // more.
    for (std::size_t w = 0; w <= 36118; ++w) {
        ind ^= Le16(state.area, 2 * w);
    }
    EXPECT_EQ(ind, 0);
}

TEST(ParmImages, WordXorOfOddLengthTakesTheLastByteAsLowByte) {
    const std::array<uint8_t, 3> odd{0x01, 0x02, 0x03};
    // 0x0201 XOR 0x0003 gives 0x0202; an empty span gives 0.
    EXPECT_EQ(ComputeWordXor(odd), 0x0202);
    EXPECT_EQ(ComputeWordXor(std::span<const uint8_t>{}), 0);
}

TEST(ParmImages, ImeiCheckDigit) {
    struct Case {
        const char *digits;
        uint16_t check;
    };
    // For 12345678901234, doubling every second digit (with its digits summed) gives 34, the other
    // digits sum to 29, the total is 63, and (10 - 3) mod 10 is 7. The 13-digit and non-digit
    // inputs give 0.
    const Case cases[] = {
        {"49015420323751", 8}, {"00000000000000", 0}, {"35209900176148", 1},
        {"12345678901234", 7}, {"1234567890123", 0},  {"4901542032375x", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ComputeImeiCheckDigit(c.digits), c.check) << c.digits;
    }
}

} // namespace
} // namespace vrdn::sysparm
