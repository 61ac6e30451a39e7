/*
 * Maps the ARFCNs of four bands onto one shared range of channel-table slots and walks them two
 * ways. ForEachRangeSlot turns an ARFCN range into slots for a writer, and BuildChannelRuns reads
 * slots back per ARFCN and folds equal neighbours into runs. Both go through ArfcnToChannelIndex,
 * so its offsets and the range constants here must agree.
 */
#include "ChannelSlots.h"

#include <utility>

namespace vrdn::sysparm {

namespace {
struct BandRange {
    uint16_t first;
    uint16_t last;
};
// The ARFCN ranges of each band in run order (GSM in two pieces).
constexpr BandRange kUpperGsm = {975, 1023};
constexpr BandRange kLowerGsm = {0, 124};
// Indexed by band; entry 0 is not used, since GSM goes through kUpperGsm and kLowerGsm instead.
constexpr BandRange kBandRanges[] = {{0, 0}, {512, 885}, {128, 251}, {512, 810}};
// The slots of GSM 975 and 1023: 975 - 476 = 499 and 1023 - 476 = 547.
constexpr uint16_t kWrapFirstSlot = 499;
constexpr uint16_t kLastGsmSlot = 547;
} // namespace

uint16_t ArfcnToChannelIndex(uint16_t band, uint16_t arfcn) {
    // Offsets per band: DCS 512 - 387 = 125 up to 885 - 387 = 498, GSM850 128 + 420 = 548 up to
    // 671, and any other band as PCS, 512 + 160 = 672 up to 970.
    switch (band) {
    case 0:
        // For example, ARFCN 124 stays slot 124 and ARFCN 1000 becomes slot 524.
        return arfcn < kUpperGsm.first ? arfcn : static_cast<uint16_t>(arfcn - 476);
    case 1:
        return static_cast<uint16_t>(arfcn - 387);
    case 2:
        return static_cast<uint16_t>(arfcn + 420);
    default:
        return static_cast<uint16_t>(arfcn + 160);
    }
}

bool ArfcnInBand(uint16_t band, uint16_t arfcn) {
    if (band == kBandGsm) {
        return arfcn <= kLowerGsm.last || (arfcn >= kUpperGsm.first && arfcn <= kUpperGsm.last);
    }
    return band < 4 && arfcn >= kBandRanges[band].first && arfcn <= kBandRanges[band].last;
}

void ForEachRangeSlot(uint16_t band, uint16_t firstArfcn, uint16_t lastArfcn,
                      const std::function<void(uint16_t)> &fill) {
    const uint16_t i1 = ArfcnToChannelIndex(band, firstArfcn);
    const uint16_t i2 = ArfcnToChannelIndex(band, lastArfcn);
    // This is the wrap case, with the first ARFCN in the upper GSM piece and the last in the
    // lower. For example, 1000..10 fills slots 0..10 and then 524..547.
    if (band == kBandGsm && i1 >= kWrapFirstSlot && i2 <= kLowerGsm.last) {
        for (uint16_t slot = 0; slot <= i2; ++slot) {
            fill(slot);
        }
        for (uint16_t slot = i1; slot <= kLastGsmSlot; ++slot) {
            fill(slot);
        }
        return;
    }
    // The counter is 32 bits, so slot <= i2 ends even when i2 is 65535. A range whose first slot
    // lies above its last fills nothing, and slots past 970 are dropped.
    for (uint32_t slot = i1; slot <= i2 && slot < kChannelSlots; ++slot) {
        fill(static_cast<uint16_t>(slot));
    }
}

std::vector<ChannelRun> BuildChannelRuns(uint16_t band,
                                         const std::function<std::array<int8_t, 3>(uint16_t)> &valueAt) {
    std::vector<BandRange> pieces;
    if (band == kBandGsm) {
        pieces = {kUpperGsm, kLowerGsm};
    } else {
        // Band indexes kBandRanges directly, so it is taken to be 1..3 here.
        pieces = {kBandRanges[band]};
    }
    std::vector<ChannelRun> runs;
    for (const BandRange &piece : pieces) {
        for (uint32_t arfcn = piece.first; arfcn <= piece.last; ++arfcn) {
            const auto a = static_cast<uint16_t>(arfcn);
            const std::array<int8_t, 3> values = valueAt(ArfcnToChannelIndex(band, a));
            if (runs.empty() || runs.back().values != values) {
                runs.push_back(ChannelRun{a, a, values});
            } else {
                runs.back().last = a;
            }
        }
    }
    return runs;
}

} // namespace vrdn::sysparm
