/*
 * Keeps a mode byte in the shared download settings and, when it is enabled, sends it to the phone
 * and checks that the phone echoes it back. TOOL_SetNextMode must run before SendNextModeByte for
 * any byte to go out. The two start requests are stored but left disabled, so SendNextModeByte
 * then writes nothing.
 */
#include <cstdio>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {

// Modes the phone's boot stage switches on before a download.
constexpr uint8_t kAnnouncedModes[] = {0x5C, 0x5D, 0x78, 0x79, 0xC9, 0xCA, 0xCB, 0xD0};

} // namespace

int TOOL_SetNextMode(uint8_t mode) {
    UpdaterTrace(4, "TOOL_SetNextMode 0x%x\n", mode);
    DownloadSettings &settings = Settings();
    if (mode == FP_StartReq || mode == FP_StartUploadReq) {
        settings.modeByte = mode;
        settings.modeEnabled = false;
        return TOOL_RESULT_OK;
    }
    // Any of the eight listed modes is stored and enabled; an unlisted value returns
    // TOOL_RESULT_INVALID_VALUE and leaves the settings as they were.
    for (uint8_t announced : kAnnouncedModes) {
        if (mode == announced) {
            settings.modeByte = mode;
            settings.modeEnabled = true;
            return TOOL_RESULT_OK;
        }
    }
    return TOOL_RESULT_INVALID_VALUE;
}

int SendNextModeByte(ComPortRecord *record, ModeEchoReport report) {
    const DownloadSettings &settings = Settings();
    if (!settings.modeEnabled) {
        return TOOL_RESULT_OK;
    }
    const uint8_t mode = settings.modeByte;
    // Trace reports errors at level 4, TraceErrorsAtLevel1 at level 1, and Print on standard
    // output.
    const uint32_t errorLevel = report == ModeEchoReport::TraceErrorsAtLevel1 ? 1 : 4;
    UpdaterTrace(4, "Send Mode Change cmd 0x%x\n", mode);
    const int written = TOOL_WriteComPortWithTimeout(record, &mode, 1, ComWriteTimeoutUnits());
    if (written != TOOL_RESULT_OK) {
        if (report == ModeEchoReport::Print) {
            std::printf("\nError! Send Mode Change cmd error 0x%x\n", mode);
        } else {
            UpdaterTrace(errorLevel, "Send Mode Change cmd error 0x%x\n", mode);
        }
        return written;
    }
    uint8_t echo = 0;
    const int read = TOOL_ReadComPortWithTimeout(record, &echo, 1, ComReadTimeoutUnits());
    if (read == TOOL_RESULT_OK && echo == mode) {
        return TOOL_RESULT_OK;
    }
    if (report == ModeEchoReport::Print) {
        std::printf("\nError, Receive Mode Change echo error 0x%x\n", echo);
    } else {
        UpdaterTrace(errorLevel, "Receive Mode Change echo error 0x%x\n", echo);
    }
    // A failed read returns its own result; a byte read that differs from the mode gives
    // TOOL_RESULT_SYNCHRONIZATION_ERROR.
    return read != TOOL_RESULT_OK ? read : TOOL_RESULT_SYNCHRONIZATION_ERROR;
}

} // namespace sorvind
