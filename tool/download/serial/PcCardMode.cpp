// A PC-card modem put into download mode with an AT command; afterwards the
// port stays open between operations.

#include <cstring>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"

namespace sorvind {

namespace {

// Read timeouts in the port's units: longer for the first character of an awaited text, short for
// each one after it, so once the text begins the rest must follow closely.
constexpr uint8_t kFirstCharUnits = 30;
constexpr uint8_t kNextCharUnits = 2;
constexpr uint32_t kBeforeCommandMs = 200;
constexpr const char *kModemReady = "*MRDY: 1\r\n";
constexpr const char *kDownloadCommand = "at+cfun=5\r";
constexpr const char *kModemOk = "OK\r\n";

} // namespace

// Reads one byte at a time until text has been matched in order. Once a character has matched, any
// other byte ends the wait with TOOL_RESULT_TIMEOUT rather than a restart: while waiting for
// OK\r\n, the bytes O then X fail. A failed read returns its own result.
int WaitForText(ComPortRecord *record, const char *text) {
    const size_t length = std::strlen(text);
    size_t matched = 0;
    while (matched < length) {
        UpdaterTrace(4, "ReadingComPortWithTimeout\n");
        uint8_t byte = 0;
        const int result =
            TOOL_ReadComPortWithTimeout(record, &byte, 1, matched == 0 ? kFirstCharUnits : kNextCharUnits);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        if (byte == static_cast<uint8_t>(text[matched])) {
            ++matched;
        } else if (matched > 0) {
            return TOOL_RESULT_TIMEOUT;
        }
        // Before the first character matched, other bytes (an echo, stray
        // output) are skipped.
    }
    return TOOL_RESULT_OK;
}

// Opens the port, waits for the ready text, pauses 200 ms, sends the command and waits for OK; any
// failure closes the port. Success sets pcCardMode, which RunImageDownload reads to keep the port
// and use the 812k code, and a second call is refused.
int TOOL_SetPcCardToDownloadMode(ComPortRecord *record) {
    UpdaterTrace(4, "Updater: Entering TOOL_SetPcCardToDownloadMode\n");
    if (Settings().pcCardMode) {
        UpdaterTrace(4, "Updater: Failing because driver was already in download mode\n");
        return TOOL_RESULT_INVALID_VALUE;
    }
    int result = TOOL_OpenComPort(record);
    if (result != TOOL_RESULT_OK) {
        TOOL_CloseComPort(record); // a refused speed code leaves it open
        return result;
    }
    UpdaterTrace(4, "Updater: Succesfully opened channel\n");
    UpdaterTrace(4, "Updater: Waiting for MRDY\n");
    result = WaitForText(record, kModemReady);
    if (result == TOOL_RESULT_OK) {
        vrdn::platform::SleepMs(kBeforeCommandMs);
        UpdaterTrace(4, "Updater: Sending DownloadCommand\n");
        // 10 is the command's full length, at+cfun=5 plus the carriage return, with no terminating
        // zero.
        result = TOOL_WriteComPortWithTimeout(record, kDownloadCommand, 10, ComWriteTimeoutUnits());
    }
    if (result == TOOL_RESULT_OK) {
        result = WaitForText(record, kModemOk);
    }
    if (result != TOOL_RESULT_OK) {
        TOOL_CloseComPort(record);
        return result;
    }
    UpdaterTrace(4, "Updater: Received OK to DownloadCommand\n");
    Settings().pcCardMode = true;
    return TOOL_RESULT_OK;
}

} // namespace sorvind
