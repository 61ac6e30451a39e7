/*
 * Wraps the shared serial-port calls for the legacy variants. Opening sets both queue sizes to
 * kQueueSize whenever the port ends up open, and closing passes straight through. Timed reads and
 * writes share one loop that calls the single-shot read or write repeatedly, moving through the
 * buffer. The loop fails on the first error result, or once no byte has moved for longer than the
 * allowed number of units. A units argument of zero takes the count from the active variant's
 * writeUnits or readUnits, and each unit lasts UnitMs milliseconds.
 */
#include "legacy/LegacyComPort.h"

#include <cstdio>

#include "legacy/LegacySettings.h"
#include "sorvind/ComPort.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"

namespace legacy {

namespace {

enum class Direction { Write, Read };

// Moves count bytes one call at a time; gives up once a call moved nothing
// and no byte has moved for units seconds.
int TimedTransfer(ComPortRecord *record, uint8_t *bytes, uint32_t count, uint8_t units, Direction direction) {
    const bool writing = direction == Direction::Write;
    // Only the fallback depends on direction. With the mode-setter variant a zero-unit read prints
    // 10, while the boot-loader variant gives 1 for reads and 20 for writes.
    const uint8_t shown = units != 0 ? units : (writing ? Settings().writeUnits : Settings().readUnits);
    // For example, 2 units of 1000 ms give a limit of 2000 ms.
    const uint64_t limitMs = uint64_t(shown) * UnitMs();
    // The clock starts before the first call, so a transfer that never moves a byte still times
    // out once the limit passes.
    uint32_t lastProgress = vrdn::platform::TickCount32();
    // A count of zero skips the loop and returns OK without calling the port at all.
    for (uint32_t done = 0; done < count;) {
        uint32_t moved = 0;
        const int result = writing ? sorvind::ComWriteOnce(record, bytes + done, count - done, &moved)
                                   : sorvind::ComReadOnce(record, bytes + done, count - done, &moved);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        // A short transfer advances by what it moved, and the next call asks only for the
        // remainder.
        done += moved;
        const uint32_t now = vrdn::platform::TickCount32();
        // Any progress restarts the clock, so the limit bounds silence between bytes, not the
        // whole transfer.
        if (moved > 0) {
            lastProgress = now;
            continue;
        }
        // A call that moved nothing within the limit loops straight back for another try.
        if (sorvind::TicksSince(lastProgress, now) > limitMs) {
            std::printf(writing ? "TOOL_WriteComPortWithTimeout timeout = %d!\n"
                                : "TOOL_ReadComPortWithTimeout timeout = %d!\n",
                        shown);
            return TOOL_RESULT_TIMEOUT;
        }
    }
    return TOOL_RESULT_OK;
}

} // namespace

// The queue sizes are set whenever the port is open afterwards, whatever result code came back,
// and that result is returned unchanged.
int TOOL_OpenComPort(ComPortRecord *record) {
    const int result = sorvind::TOOL_OpenComPort(record);
    if (sorvind::IsComPortOpen(record)) {
        record->readQueueSize = kQueueSize;
        record->writeQueueSize = kQueueSize;
    }
    return result;
}

int TOOL_CloseComPort(ComPortRecord *record) { return sorvind::TOOL_CloseComPort(record); }

int TOOL_WriteComPortWithTimeout(ComPortRecord *record, const void *data, uint32_t count, uint8_t units) {
    // The bytes are only read; the shared loop takes one pointer type.
    return TimedTransfer(record, static_cast<uint8_t *>(const_cast<void *>(data)), count, units,
                         Direction::Write);
}

int TOOL_ReadComPortWithTimeout(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units) {
    return TimedTransfer(record, static_cast<uint8_t *>(buffer), count, units, Direction::Read);
}

} // namespace legacy
