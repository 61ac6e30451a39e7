// Plain images from a file and buffers from memory, on an open port.

#include <cstdio>

#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/BufferBlockSource.h"
#include "sorvind/usb/SectorFileSource.h"
#include "sorvind/usb/UsbBlockDownload.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind_result.h"

namespace sorvind {

int USBDownloadRawImage(FILE *image, uint32_t address, uint32_t length, ComPortRecord *record,
                        TOOL_ProgressCb progress, uint8_t flags) {
    usb::SectorFileSource source(image, {usb::FP_StartReqEx, flags, address, length});
    return usb::UsbBlockDownload(usb::UsbLink(record), source, progress).Run();
}

int TOOL_USBDownloadAnroidImage(ComPortRecord *record, uint32_t address, FILE *image,
                                TOOL_ProgressCb progress, uint8_t flags, uint32_t length) {
    UpdaterTrace(4, "Updater: Entering TOOL_USBDownloadAnroidImage\n");
    if (record == nullptr || flags == usb::kRefusedAndroidFlags) {
        std::printf("\nError, invalid input parameter.");
        return TOOL_RESULT_ERROR;
    }
    return USBDownloadRawImage(image, address, length, record, progress, flags);
}

int TOOL_USBDownloadBuffer(const uint8_t *buffer, uint32_t address, uint32_t size, uint8_t flags,
                           ComPortRecord *record, TOOL_ProgressCb progress) {
    usb::BufferBlockSource source(buffer, size, {usb::FP_StartReqEx, flags, address, size});
    return usb::UsbBlockDownload(usb::UsbLink(record), source, progress).Run();
}

int TOOL_USBDownloadBufferPlain(const uint8_t *buffer, uint32_t address, uint32_t size, ComPortRecord *record,
                                TOOL_ProgressCb progress) {
    return TOOL_USBDownloadBuffer(buffer, address, size, usb::kPlainImageFlags, record, progress);
}

} // namespace sorvind
