// Whole-buffer moves through the one-shot calls, without an inactivity
// limit: they end when every byte has moved, on a failed call, or once the
// cancel flag is set. Kept for callers that wait on a line for as long as it
// stays open.

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"

namespace sorvind {

namespace {

constexpr uint32_t kWritePauseMs = 1;

using OneShot = int (*)(ComPortRecord *, uint8_t *, uint32_t, uint32_t *);

int WriteOnce(ComPortRecord *record, uint8_t *bytes, uint32_t count, uint32_t *moved) {
    return ComWriteOnce(record, bytes, count, moved);
}

int ReadOnce(ComPortRecord *record, uint8_t *bytes, uint32_t count, uint32_t *moved) {
    return ComReadOnce(record, bytes, count, moved);
}

int MoveAll(ComPortRecord *record, uint8_t *bytes, uint32_t count, OneShot once, uint32_t pauseMs) {
    for (uint32_t done = 0; done < count;) {
        if (Settings().cancel) {
            return TOOL_RESULT_OPERATION_CANCELED;
        }
        uint32_t moved = 0;
        const int result = once(record, bytes + done, count - done, &moved);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        done += moved;
        if (pauseMs != 0) {
            vrdn::platform::SleepMs(pauseMs);
        }
    }
    return TOOL_RESULT_OK;
}

} // namespace

int ComWriteAll(ComPortRecord *record, const void *data, uint32_t count) {
    // The bytes are only read; the shared loop takes one pointer type.
    auto *bytes = static_cast<uint8_t *>(const_cast<void *>(data));
    return MoveAll(record, bytes, count, WriteOnce, kWritePauseMs);
}

int ComReadAll(ComPortRecord *record, void *buffer, uint32_t count) {
    return MoveAll(record, static_cast<uint8_t *>(buffer), count, ReadOnce, 0);
}

int ComWriteAllUnits(ComPortRecord *record, const void *data, uint32_t count, uint8_t units) {
    (void)units; // a limit of units x 1000 ms, never applied
    auto *bytes = static_cast<uint8_t *>(const_cast<void *>(data));
    return MoveAll(record, bytes, count, WriteOnce, 0);
}

int ComReadAllUnits(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units) {
    (void)units; // a limit of units x 1000 ms, never applied
    return MoveAll(record, static_cast<uint8_t *>(buffer), count, ReadOnce, 0);
}

} // namespace sorvind
