/*
 * Turns byte counts reported for a port into that slot's percent of the station's total, marking
 * the slot BeyondTotal past a set percent.
 */
#include "tarrowin/Progress.h"

#include <climits>

#include "kestrant/IJobEventSink.h"
#include "tarrowin/StationState.h"

namespace tarrowin {

namespace {
constexpr int64_t kPercent = 100;
} // namespace

void UpdateProgress(StationState &station, int port, unsigned bytes) {
    const int index = station.FindSlot(port);
    if (index < 0) {
        return;
    }
    const int64_t total = station.totalBytes.load();
    // With no total yet the update is skipped, which also keeps the division below from dividing
    // by zero.
    if (total <= 0) {
        return;
    }
    SlotRecord &slot = station.slots[index];
    const uint64_t counter = slot.byteCounter.fetch_add(bytes, kSlotOrder) + bytes;
    // For example, 50 bytes of a 200-byte total gives 25; the stored value is clamped to INT_MAX.
    const int64_t percent = static_cast<int64_t>(counter) * kPercent / total;
    slot.percent.store(percent > INT_MAX ? INT_MAX : static_cast<int>(percent), kSlotOrder);
    if (percent > kBeyondTotalPercent) {
        slot.SetState(PortState::BeyondTotal);
    }
}

void UpdateProgress(int port, unsigned bytes) {
    if (StationState *station = StationState::Current()) {
        UpdateProgress(*station, port, bytes);
    }
}

} // namespace tarrowin
