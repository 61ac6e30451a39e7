// IMEI data read from and written to the phone. Traces give kinds and
// lengths, never the bytes.

#include <cstdio>
#include <new>
#include <vector>

#include "sorvind/ByteHelpers.h"
#include "sorvind/ComPort.h"
#include "sorvind/ImageFile.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbLink.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {
constexpr uint32_t kImeiSize = 15;
constexpr uint32_t kTwoSimImeiSize = 30;
constexpr uint64_t kLargestFile = 0xFFFFFFFF;

int InvalidParameter() {
    std::printf("Error, Invalid parameter.\n");
    return TOOL_RESULT_INTERNAL_ERROR;
}

int WriteFailed(int result) {
    std::printf("\nError, TOOL_WriteComPortWithTimeout return failed.\n");
    return result;
}

int ReadFailed(int result) {
    std::printf("\nError, read com port failed.");
    return result;
}

int ReceiveImei(FILE *output, const usb::UsbLink &link, uint32_t size) {
    int result = link.SendPacket(usb::kImeiUploadRequest, size, 0, usb::kImeiFlags);
    if (result != TOOL_RESULT_OK)
        return WriteFailed(result);
    std::vector<uint8_t> reply;
    for (;;) {
        UpdaterTrace(4, "Updater: polling FP_Finished\n");
        result = link.ReadReplyBytes(reply, size + usb::kDataReplyExtra);
        if (result != TOOL_RESULT_OK)
            return ReadFailed(result);
        if (reply[0] == usb::FP_Finished)
            break;
        std::printf("\nError, invalid ACK message received\n");
    }
    UpdaterTrace(4, "Updater: Received FP_Finished\n");
    result = link.SendAck(usb::FP_FinishedAck);
    if (std::fwrite(reply.data() + usb::kDataReplyOffset, 1, size, output) != size &&
        result == TOOL_RESULT_OK)
        result = TOOL_RESULT_FILE_WRITE_ERROR;
    return result;
}

// The whole file, at least 15 bytes; 201 or 205 with their messages.
int ReadImeiFile(FILE *input, std::vector<uint8_t> &data) {
    const uint64_t length = GetStreamLength(input);
    if (length < kImeiSize || length > kLargestFile) {
        std::printf("\nError, invalid IMEI data size.\n");
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    try {
        data.resize(length);
    } catch (const std::bad_alloc &) {
        std::printf("\nError, failed to allocate memory for imei data.\n");
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    const size_t got = std::fread(data.data(), 1, data.size(), input);
    if (got != data.size()) {
        std::printf("\nError, wrong IMEI data bytes in the file. (0x%x)\n", static_cast<unsigned>(got));
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    return TOOL_RESULT_OK;
}

int SendImei(const std::vector<uint8_t> &data, const usb::UsbLink &link) {
    const uint8_t sum = ByteSum8(data.data(), data.size());
    UpdaterTrace(4, "Updater: get checksum = 0x%x.\n", sum);
    const auto length = static_cast<uint32_t>(data.size());
    int result = link.SendPacket(usb::kImeiDownloadRequest, length, sum, usb::kImeiFlags);
    if (result != TOOL_RESULT_OK)
        return WriteFailed(result);
    for (;;) {
        UpdaterTrace(4, "Updater: polling ImageOk\n");
        usb::UsbReply reply;
        result = link.ReadReply(&reply);
        if (result != TOOL_RESULT_OK)
            return ReadFailed(result);
        if (reply.code == usb::FP_ImageOK) {
            UpdaterTrace(4, "Updater: FP_ImageOK received.\n");
            result = TOOL_WriteComPortWithTimeout(link.Record(), data.data(), length, ComWriteTimeoutUnits());
            if (result != TOOL_RESULT_OK)
                return WriteFailed(result);
        } else if (reply.code == usb::FP_Finished) {
            UpdaterTrace(4, "Updater: Received FP_Finished\n");
            result = link.SendAck(usb::FP_FinishedAck);
            UpdaterTrace(4, "Updater: -TOOL_USBDownloadIMEIData\n");
            return result;
        } else {
            std::printf("\nError, invalid ACK message received\n");
        }
    }
}
} // namespace

int TOOL_USBUploadIMEIData(const char *output, uint8_t twoSims, ComPortRecord *record) {
    UpdaterTrace(4, "Updater: +TOOL_USBUploadIMEIData\n");
    if (output == nullptr || record == nullptr)
        return InvalidParameter();
    FILE *file = std::fopen(output, "wb");
    if (file == nullptr)
        return TOOL_RESULT_FILE_OPEN_ERROR;
    const int result =
        CloseOutputFile(file, ReceiveImei(file, usb::UsbLink(record), twoSims ? kTwoSimImeiSize : kImeiSize));
    UpdaterTrace(4, "Updater: -TOOL_USBUploadIMEIData\n");
    return result;
}

int TOOL_USBDownloadIMEIData(const char *input, ComPortRecord *record) {
    UpdaterTrace(4, "Updater: +TOOL_USBDownloadIMEIData\n");
    if (input == nullptr || record == nullptr)
        return InvalidParameter();
    FILE *file = std::fopen(input, "rb");
    if (file == nullptr) {
        std::printf("\nError, failed to open file %s for read.\n", input);
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    std::vector<uint8_t> data;
    const int result = ReadImeiFile(file, data);
    std::fclose(file);
    return result == TOOL_RESULT_OK ? SendImei(data, usb::UsbLink(record)) : result;
}

} // namespace sorvind
