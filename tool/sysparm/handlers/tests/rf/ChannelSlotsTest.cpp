/*
 * Checks how the channel numbers of four bands map to slots of one shared table, and how ranges
 * and runs of those slots are walked. Band 0 has two pieces: ARFCN 0..124 as slots 0..124 and
 * 975..1023 as slots 499..547. Band 1 (512..885) sits between them at 125..498, band 2 follows at
 * 548..671 and band 3 at 672..970. ForEachRangeSlot visits the slots of an ARFCN range, and
 * BuildChannelRuns turns per-slot values back into ARFCN runs of equal values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ChannelSlots.h"

namespace vrdn::sysparm {
namespace {

// Out-of-band numbers raise no error: band 0 maps 125 and 974 to themselves, so only ArfcnInBand
// tells them apart.
TEST(ChannelSlots, SlotsOfEachBand) {
    struct Case {
        uint16_t band;
        uint16_t arfcn;
        uint16_t slot;
        bool inBand;
    };
    // Each in-band slot is the ARFCN plus a fixed band offset: 975 - 476 = 499, 512 - 387 = 125,
    // 128 + 420 = 548, 512 + 160 = 672.
    const Case cases[] = {
        {0, 0, 0, true},      {0, 124, 124, true},  {0, 975, 499, true}, {0, 1023, 547, true},
        {0, 125, 125, false}, {0, 974, 974, false}, {1, 512, 125, true}, {1, 885, 498, true},
        {1, 511, 124, false}, {1, 886, 499, false}, {2, 128, 548, true}, {2, 251, 671, true},
        {2, 127, 547, false}, {3, 512, 672, true},  {3, 810, 970, true}, {3, 811, 971, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ArfcnToChannelIndex(c.band, c.arfcn), c.slot) << c.band << " " << c.arfcn;
        EXPECT_EQ(ArfcnInBand(c.band, c.arfcn), c.inBand) << c.band << " " << c.arfcn;
    }
    // Below a band's start the slot wraps near 65535 (hence the band check).
    EXPECT_EQ(ArfcnToChannelIndex(1, 100), 65249);
}

std::vector<uint16_t> Slots(uint16_t band, uint16_t first, uint16_t last) {
    std::vector<uint16_t> slots;
    ForEachRangeSlot(band, first, last, [&](uint16_t slot) { slots.push_back(slot); });
    return slots;
}

TEST(ChannelSlots, RangesAndTheGsmWrap) {
    // The range 1000..10 wraps past 1023. Its slots come in ascending order: the 11 from 0..10
    // first, then the 24 from 1000..1023 as 524..547.
    const auto wrap = Slots(0, 1000, 10);
    ASSERT_EQ(wrap.size(), 11u + 24u);
    EXPECT_EQ(wrap.front(), 0);
    EXPECT_EQ(wrap[10], 10);
    EXPECT_EQ(wrap[11], 524);
    EXPECT_EQ(wrap.back(), 547);
    EXPECT_EQ(Slots(0, 0, 1023).size(), 548u); // the DCS slots 125..498 too
    // The range 1000 to 980 yields no slots at all.
    EXPECT_TRUE(Slots(0, 1000, 980).empty());
    EXPECT_EQ(Slots(1, 512, 600).front(), 125);
    // 89 is 600 - 512 + 1.
    EXPECT_EQ(Slots(1, 512, 600).size(), 89u);
    EXPECT_EQ(Slots(3, 810, 810), std::vector<uint16_t>{970});
}

TEST(ChannelSlots, RunsJoinAcrossTheGsmWrap) {
    // Slots 0..10 and 524..547 carry one value, the rest another.
    auto value = [](uint16_t slot) {
        const int8_t v = slot <= 10 || (slot >= 524 && slot <= 547) ? -1 : 0;
        return std::array<int8_t, 3>{v, 0, 1};
    };
    // The band 0 runs begin at 975, and the -1 value joins slots 524..547 and 0..10 into the one
    // run 1000..10.
    const auto runs = BuildChannelRuns(0, value);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 975);
    EXPECT_EQ(runs[0].last, 999);
    EXPECT_EQ(runs[1].first, 1000);
    EXPECT_EQ(runs[1].last, 10);
    EXPECT_EQ(runs[1].values[0], -1);
    EXPECT_EQ(runs[2].first, 11);
    EXPECT_EQ(runs[2].last, 124);
    // A run per change: more than the 52 runs a fixed list would hold.
    auto alternating = [](uint16_t slot) {
        return std::array<int8_t, 3>{static_cast<int8_t>(slot % 2), 0, 0};
    };
    // Band 1 has 885 - 512 + 1 = 374 channels, each differing from its neighbour, so each forms
    // its own run.
    EXPECT_EQ(BuildChannelRuns(1, alternating).size(), 374u);
    const auto pcs = BuildChannelRuns(3, [](uint16_t) { return std::array<int8_t, 3>{}; });
    ASSERT_EQ(pcs.size(), 1u);
    EXPECT_EQ(pcs[0].first, 512);
    EXPECT_EQ(pcs[0].last, 810);
}

} // namespace
} // namespace vrdn::sysparm
