// The exported C interface of the download code: null checks and a catch-all
// at the boundary, the work done by the download library.

#include <exception>

#include "sorvind.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/ToolResults.h"

// C linkage with default visibility keeps these names unmangled and exported even when the library
// is built with hidden visibility.
#define SORVIND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs body; no exception crosses the C boundary.
template <typename Body> int Guarded(Body body) {
    try {
        // An exception of any type becomes TOOL_RESULT_INTERNAL_ERROR; the guarded calls return
        // int result codes.
        return body();
    } catch (...) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}

} // namespace

SORVIND_EXPORT const char *TOOL_GetResultStr(int result) { return sorvind::TOOL_GetResultStr(result); }

SORVIND_EXPORT TOOL_ExtProgressCb TOOL_SetExtProgressCb(TOOL_ExtProgressCb callback) {
    return sorvind::TOOL_SetExtProgressCb(callback);
}

SORVIND_EXPORT int TOOL_CloseComPort(ComPortRecord *record) {
    // A null record counts as nothing to close and gives TOOL_RESULT_OK, while the other entry
    // points refuse a null record.
    return record == nullptr ? TOOL_RESULT_OK : Guarded([&] { return sorvind::TOOL_CloseComPort(record); });
}

SORVIND_EXPORT int TOOL_WriteComPortWithTimeout(ComPortRecord *record, const void *data, uint32_t count,
                                                uint8_t units) {
    // A null data pointer is accepted only with a count of zero.
    if (record == nullptr || (data == nullptr && count > 0)) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_WriteComPortWithTimeout(record, data, count, units); });
}

SORVIND_EXPORT int TOOL_ReadComPortWithTimeout(ComPortRecord *record, void *buffer, uint32_t count,
                                               uint8_t units) {
    // As for writes, a null buffer passes only with a zero count.
    if (record == nullptr || (buffer == nullptr && count > 0)) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_ReadComPortWithTimeout(record, buffer, count, units); });
}

SORVIND_EXPORT int TOOL_OpenComPort(ComPortRecord *record) {
    if (record == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_OpenComPort(record); });
}

SORVIND_EXPORT int TOOL_DownloadFlashDriver(const char *path, ComPortRecord *record) {
    // Arguments are checked here, before any call into the download library, so a null path or
    // record never reaches it.
    if (path == nullptr || record == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_DownloadFlashDriver(path, record); });
}

SORVIND_EXPORT uint8_t TOOL_StrToComportBaudRate(const char *text) {
    // Not wrapped in Guarded because the result is a speed code rather than a result code; any
    // exception gives 0.
    try {
        return sorvind::TOOL_StrToComportBaudRate(text);
    } catch (...) {
        return 0;
    }
}

SORVIND_EXPORT int TOOL_DownloadDriver(const char *path, ComPortRecord *record) {
    if (path == nullptr || record == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_DownloadDriver(path, record); });
}

SORVIND_EXPORT int TOOL_DownloadImage(const char *image, ComPortRecord *record, uint32_t address,
                                      TOOL_ProgressCb progress) {
    if (image == nullptr || record == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    // Only image and record are checked; the progress callback is passed on as given.
    return Guarded([&] { return sorvind::TOOL_DownloadImage(image, record, address, progress); });
}

SORVIND_EXPORT int TOOL_SetPcCardToDownloadMode(ComPortRecord *record) {
    if (record == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_SetPcCardToDownloadMode(record); });
}

SORVIND_EXPORT int TOOL_CaptureImage(const char *output, ComPortRecord *record, uint32_t address,
                                     uint32_t size, TOOL_ProgressCb progress) {
    if (output == nullptr || record == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&] { return sorvind::TOOL_CaptureImage(output, record, address, size, progress); });
}

SORVIND_EXPORT int TOOL_SetNextMode(uint8_t mode) {
    // No pointer to check, so only the exception guard applies.
    return Guarded([&] { return sorvind::TOOL_SetNextMode(mode); });
}
