/*
 * Sends the configured mode byte, when that is enabled, and expects the phone to echo the same
 * byte back.
 */
#include "sorvind/usb/ModeAnnounce.h"

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int AnnounceModeByte(ComPortRecord *record) {
    if (!Settings().modeEnabled)
        return TOOL_RESULT_OK;
    const uint8_t mode = Settings().modeByte;
    UpdaterTrace(4, "Send Mode Change cmd 0x%x\n", mode);
    const int result = TOOL_WriteComPortWithTimeout(record, &mode, 1, ComWriteTimeoutUnits());
    if (result != TOOL_RESULT_OK) {
        UpdaterTrace(4, "Send Mode Change cmd error 0x%x\n", mode);
        return result;
    }
    uint8_t echo = 0;
    // A failed read and a wrong echo both report a synchronization error, so the read's own result
    // code is dropped.
    if (TOOL_ReadComPortWithTimeout(record, &echo, 1, ComReadTimeoutUnits()) != TOOL_RESULT_OK ||
        echo != mode) {
        UpdaterTrace(4, "Receive Mode Change echo error 0x%x\n", echo);
        return TOOL_RESULT_SYNCHRONIZATION_ERROR;
    }
    return TOOL_RESULT_OK;
}

} // namespace sorvind::usb
