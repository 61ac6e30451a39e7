/*
 * Sets the phone's mode over a freshly opened port. It writes one mode byte, waits for the phone
 * to echo it, and closes the port on every path. Both transfers use the active variant's default
 * timeouts. A wrong echo becomes a synchronization error, while a failed transfer returns its own
 * result.
 */
#include "legacy/SetTargetMode.h"

#include <cstdio>

#include "legacy/LegacyComPort.h"
#include "sorvind_result.h"

namespace legacy {

namespace {

int SendAndHearEcho(ComPortRecord *record, uint8_t mode) {
    int result = TOOL_WriteComPortWithTimeout(record, &mode, 1, 0);
    if (result != TOOL_RESULT_OK) {
        std::printf("Com port write error - 0x%x\n", result);
        return result;
    }
    uint8_t echo = 0;
    result = TOOL_ReadComPortWithTimeout(record, &echo, 1, 0);
    if (result != TOOL_RESULT_OK || echo != mode) {
        // The printed code is the read result, so a wrong but readable echo prints 0x0.
        std::printf("Failed to receive echo command - 0x%x\n", result);
        return result != TOOL_RESULT_OK ? result : TOOL_RESULT_SYNCHRONIZATION_ERROR;
    }
    return TOOL_RESULT_OK;
}

} // namespace

int SetTargetMode(ComPortRecord *record, uint8_t mode) {
    const int opened = TOOL_OpenComPort(record);
    if (opened != TOOL_RESULT_OK) {
        // Closes even after a failed open, and returns the open's result unchanged.
        TOOL_CloseComPort(record);
        return opened;
    }
    const int result = SendAndHearEcho(record, mode);
    TOOL_CloseComPort(record);
    return result;
}

} // namespace legacy
