#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vrdn::sysparm {

// Every ARFCN of the four bands has one slot (0..970) in the per-channel
// tables: GSM 0..124 and 975..1023 at 0..124 and 499..547, DCS at 125..498,
// GSM850 at 548..671, PCS at 672..970.
inline constexpr uint16_t kChannelSlots = 971;
inline constexpr uint16_t kBandGsm = 0;

// The slot of an ARFCN of a band (kept to 16 bits as the table index is).
uint16_t ArfcnToChannelIndex(uint16_t band, uint16_t arfcn);
// Whether the ARFCN belongs to the band (band 0..3).
bool ArfcnInBand(uint16_t band, uint16_t arfcn);

// Calls fill(slot) for every slot of the range from the slot of the first
// ARFCN to that of the last; a GSM range from the upper ARFCNs across 1023
// to 0 fills 0..last and first..547.
void ForEachRangeSlot(uint16_t band, uint16_t firstArfcn, uint16_t lastArfcn,
                      const std::function<void(uint16_t)> &fill);

// One run of neighbouring ARFCNs with equal values.
struct ChannelRun {
    uint16_t first = 0;
    uint16_t last = 0;
    std::array<int8_t, 3> values{};
};

// The runs over a band's ARFCNs (GSM: 975..1023 continued over 0..124, so a
// run may cross 1023 to 0), values of each ARFCN from valueAt(slot).
std::vector<ChannelRun> BuildChannelRuns(uint16_t band,
                                         const std::function<std::array<int8_t, 3>(uint16_t)> &valueAt);

} // namespace vrdn::sysparm
