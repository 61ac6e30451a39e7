// Read-back of flash or memory into a file or a buffer.

#include <cstdio>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/BufferBlockSink.h"
#include "sorvind/usb/FileBlockSink.h"
#include "sorvind/usb/UsbBlockUpload.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {
// Shared by both file captures: it sends the upload request, then runs the upload into a file sink
// of the given kind. Only a flash capture prints a message when the request fails.
int Capture(FILE *output, ComPortRecord *record, uint8_t request, uint32_t address, uint32_t size,
            TOOL_ProgressCb progress, usb::FileBlockSink::Kind kind) {
    const usb::UsbLink link(record);
    const int result = link.SendPacket(request, address, size);
    if (result != TOOL_RESULT_OK) {
        if (kind == usb::FileBlockSink::Kind::FlashCapture)
            std::printf("\nError, write com port failed.");
        return result;
    }
    usb::FileBlockSink sink(output, kind);
    return usb::UsbBlockUpload(link, sink, progress).Run();
}
} // namespace

// Captures flash into a file. With logging on, a run log must open first. A nonzero spare asks
// with FP_StartUploadReqEx instead of FP_StartUploadReq. Whatever the capture returns, the port is
// closed and the file goes through CloseOutputFile.
int TOOL_USBFlashCapture(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                         TOOL_ProgressCb progress, uint8_t spare) {
    if (Settings().logging && OpenRunLogFile() != TOOL_RESULT_OK)
        return TOOL_RESULT_FILE_OPEN_ERROR;
    const int opened = TOOL_OpenComPort(record);
    if (opened != TOOL_RESULT_OK) {
        std::printf("\nError, Failed to open the com port %s\n", record->portName);
        TOOL_CloseComPort(record); // a refused speed code leaves it open
        return opened;
    }
    // The file is opened only after the port, so a port failure leaves no output file behind.
    FILE *file = std::fopen(output, "wb");
    if (file == nullptr) {
        std::printf("\nError, Failed to open the output file %s\n", output);
        TOOL_CloseComPort(record);
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    if (spare)
        UpdaterTrace(4, "Updater: FP_StartUploadReqEx sent\n");
    else
        UpdaterTrace(4, "Updater: FP_StartUploadReq sent\n");
    const int result = Capture(file, record, spare ? usb::FP_StartUploadReqEx : usb::FP_StartUploadReq,
                               address, size, progress, usb::FileBlockSink::Kind::FlashCapture);
    TOOL_CloseComPort(record);
    return CloseOutputFile(file, result);
}

// Captures an image. It works like a flash capture, but first sends the next mode byte and uses
// the image-capture sink, with no run log and no error prints.
int TOOL_USBCaptureImage(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                         TOOL_ProgressCb progress) {
    int result = TOOL_OpenComPort(record);
    if (result != TOOL_RESULT_OK) {
        TOOL_CloseComPort(record);
        return result;
    }
    FILE *file = std::fopen(output, "wb");
    if (file == nullptr) {
        TOOL_CloseComPort(record);
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    // A mode byte failure skips the capture but still closes the port and the file.
    result = SendNextModeByte(record, ModeEchoReport::Trace);
    if (result == TOOL_RESULT_OK) {
        UpdaterTrace(4, "Updater: FP_StartUploadReq sent\n");
        result = Capture(file, record, usb::FP_StartUploadReq, address, size, progress,
                         usb::FileBlockSink::Kind::ImageCapture);
    }
    TOOL_CloseComPort(record);
    return CloseOutputFile(file, result);
}

// Uploads into a caller's buffer of size bytes over a port the caller keeps open, with no progress
// callback. The buffer sink refuses any block that runs past size.
int USBUploadData(uint8_t *buffer, ComPortRecord *record, uint32_t address, uint32_t size) {
    UpdaterTrace(4, "Updater: FP_StartUploadReq sent\n");
    const usb::UsbLink link(record);
    const int result = link.SendPacket(usb::FP_StartUploadReq, address, size);
    if (result != TOOL_RESULT_OK)
        return result;
    usb::BufferBlockSink sink(buffer, size);
    return usb::UsbBlockUpload(link, sink, nullptr).Run();
}

} // namespace sorvind
