/*
 * Checks that each zeroing routine clears exactly the expected record bytes and that a second run
 * changes nothing more. Offsets turns hand-written byte ranges into a set of record offsets,
 * repeating band ranges for three bands at a fixed stride. ExpectZeroedExactly fills a record with
 * kFill, runs the routine and compares every byte against that set.
 */
#include "rfcal/Zeroing.h"
#include "rfcal/CalibRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace rfcal {
namespace {

constexpr std::uint8_t kFill = 0x81; // every zeroed byte shows

struct Range {
    std::size_t first;
    std::size_t count;
};

// Record offsets from a list of header ranges plus band-relative ranges
// repeated for three bands.
std::set<std::size_t> Offsets(const std::vector<Range> &fixed, std::size_t bandStart, std::size_t bandSize,
                              const std::vector<Range> &inBand) {
    std::set<std::size_t> offsets;
    for (const Range &r : fixed) {
        for (std::size_t i = 0; i < r.count; ++i) {
            offsets.insert(r.first + i);
        }
    }
    // Band b's copy of a range starts at bandStart + bandSize * b. For example, version 7's
    // frequency range 180 in band 1 begins at 32 + 792 + 180 = 1004.
    for (std::size_t band = 0; band < 3; ++band) {
        for (const Range &r : inBand) {
            for (std::size_t i = 0; i < r.count; ++i) {
                offsets.insert(bandStart + bandSize * band + r.first + i);
            }
        }
    }
    return offsets;
}

template <typename Record>
void ExpectZeroedExactly(const std::function<void(Record &)> &zero, const std::set<std::size_t> &offsets,
                         std::size_t expectedCount) {
    Record record;
    record.bytes.fill(kFill);
    zero(record);
    // A set counts an offset only once, so checking its size against expectedCount catches
    // overlapping or mistyped ranges.
    EXPECT_EQ(offsets.size(), expectedCount);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
        const bool zeroed = offsets.count(i) != 0;
        EXPECT_EQ(record.bytes[i], zeroed ? 0 : kFill) << "byte " << i;
        changed += record.bytes[i] != kFill ? 1 : 0;
    }
    EXPECT_EQ(changed, expectedCount);

    // Twice is the same as once.
    Record again = record;
    zero(again);
    EXPECT_EQ(again.bytes, record.bytes);
}

const std::vector<Range> kAfc{{8, 5}};

TEST(RfcalZeroing, FreqCompVer5) {
    // 3 × (8 + 64) = 216. The temperature tests add kAfc's 5 bytes, for example 5 + 3 × (5 + 28 +
    // 112) = 440.
    ExpectZeroedExactly<CalibMeasVer5>(ZeroFreqCompVer5, Offsets({}, 28, 340, {{37, 8}, {244, 64}}), 216);
}

TEST(RfcalZeroing, FreqCompVer6) {
    ExpectZeroedExactly<CalibMeasVer6>(ZeroFreqCompVer6, Offsets({}, 28, 412, {{40, 8}, {136, 256}}), 792);
}

TEST(RfcalZeroing, FreqCompVer7) {
    ExpectZeroedExactly<CalibMeasVer7>(ZeroFreqCompVer7, Offsets({}, 32, 792, {{180, 63}, {460, 320}}), 1149);
}

TEST(RfcalZeroing, TempCompVer5) {
    ExpectZeroedExactly<CalibMeasVer5>(ZeroTempCompVer5,
                                       Offsets(kAfc, 28, 340, {{32, 5}, {104, 28}, {132, 112}}), 440);
}

TEST(RfcalZeroing, TempCompVer6UsesTheBandIndependentSection) {
    // The band ranges start at 1368, past byte 1264 where the independent section's record bytes
    // begin, and 5 + 3 × (5 + 224) = 692.
    ExpectZeroedExactly<CalibMeasVer6>(ZeroTempCompVer6, Offsets(kAfc, 1368, 260, {{13, 5}, {32, 224}}), 692);
}

TEST(RfcalZeroing, TempCompVer7UsesTheBandIndependentSection) {
    ExpectZeroedExactly<CalibMeasVer7>(ZeroTempCompVer7, Offsets(kAfc, 2440, 416, {{13, 5}, {32, 224}}), 692);
}

} // namespace
} // namespace rfcal
