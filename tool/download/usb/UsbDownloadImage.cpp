// TOOL_USBDownloadImage: the whole file to a load address with FP_StartReq.

#include <cstdio>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/ImageBlockSource.h"
#include "sorvind/usb/PortOperationEnd.h"
#include "sorvind/usb/UsbBlockDownload.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {
constexpr uint64_t kLargestLength = 0xFFFFFFFF;

int Download(FILE *file, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress) {
    const uint64_t length = GetStreamLength(file);
    if (length > kLargestLength)
        return TOOL_RESULT_INVALID_VALUE;
    const int result = SendNextModeByte(record, ModeEchoReport::Trace);
    if (result != TOOL_RESULT_OK)
        return result;
    usb::ImageBlockSource source(file, {usb::FP_StartReq, 0, address, static_cast<uint32_t>(length)},
                                 progress);
    return usb::UsbBlockDownload(usb::UsbLink(record), source, progress).Run();
}
} // namespace

int TOOL_USBDownloadImage(const char *image, ComPortRecord *record, uint32_t address,
                          TOOL_ProgressCb progress) {
    Settings().cancel = 0;
    UpdaterTrace(4, "Updater: Entering TOOL_USBDownloadImage\n");
    // In PC-card mode the port stays open; a port a failure closed opens as usual.
    if (Settings().pcCardMode && IsComPortOpen(record)) {
        UpdaterTrace(4, "Updater: Verified isPcDownloadMode\n");
    } else {
        if (!IsDownloadSpeedCode(record->speedCode))
            return TOOL_RESULT_INVALID_VALUE;
        const int opened = TOOL_OpenComPort(record);
        if (opened != TOOL_RESULT_OK)
            return opened;
    }
    UpdaterTrace(4, "Updater: Opening Image File\n");
    FILE *file = std::fopen(image, "rb");
    const int result = file ? Download(file, record, address, progress) : TOOL_RESULT_FILE_OPEN_ERROR;
    return usb::EndPortOperation(record, file, result, Settings().pcCardMode && result == TOOL_RESULT_OK);
}

} // namespace sorvind
