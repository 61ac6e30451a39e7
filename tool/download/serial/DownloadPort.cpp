/*
 * Opens and closes the port around a download. In PC-card mode an open port carries over between
 * operations: OpenForDownload reuses it, and CloseAfterDownload leaves it open after a success.
 */
#include <cstdio>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind {

int OpenForDownload(ComPortRecord *record, bool (*allowed)(uint8_t), int (*open)(ComPortRecord *)) {
    if (Settings().pcCardMode) {
        UpdaterTrace(4, "Updater: Verified isPcDownloadMode\n");
        if (IsComPortOpen(record)) {
            return TOOL_RESULT_OK;
        }
    }
    // The check is also reached in PC-card mode once a failure has closed the port, so a reopen is
    // checked too.
    if (!allowed(record->speedCode)) {
        return TOOL_RESULT_INVALID_VALUE;
    }
    return open(record);
}

void CloseAfterDownload(ComPortRecord *record, int result, const char *failureText) {
    // Any failure closes the port, even in PC-card mode.
    if (Settings().pcCardMode && result == TOOL_RESULT_OK) {
        return;
    }
    if (result != TOOL_RESULT_OK && failureText != nullptr) {
        std::printf("%s", failureText);
    }
    TOOL_CloseComPort(record);
}

} // namespace sorvind
