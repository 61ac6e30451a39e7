// Memory read back over the serial protocol into a file.

#include <cstdio>
#include <memory>
#include <new>

#include "sorvind/BlockTransfer.h"
#include "sorvind/ComPort.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"
#include "vrdn/formats/ByteOrder.h"

namespace sorvind {

namespace {

// Drives a read-back after the start byte has gone out. It answers the phone's prompts, receives
// each block into one buffer sized by the first block, and appends every block to the output file
// in the order received.
class SerialCapture {
public:
    SerialCapture(ComPortRecord *record, FILE *output, uint32_t address, uint32_t size,
                  TOOL_ProgressCb progress)
        : record_(record), output_(output), address_(address), size_(size), progress_(progress) {}

    // Runs the answer loop after the start byte; the read-back's result.
    int Run() {
        // Unlike the image sender, it begins with a read, since the caller has only written the
        // start byte.
        for (;;) {
            uint8_t answer = 0;
            int result = TOOL_ReadComPortWithTimeout(record_, &answer, 1, ComReadTimeoutUnits());
            if (result != TOOL_RESULT_OK) {
                std::printf("\nError! TOOL_ReadComPortWithTimeout failed .\n");
                return result;
            }
            bool done = false;
            result = Handle(answer, &done);
            if (done || result != TOOL_RESULT_OK) {
                return result;
            }
        }
    }

private:
    int Write(const void *data, uint32_t count, const char *failure) {
        const int result = TOOL_WriteComPortWithTimeout(record_, data, count, ComWriteTimeoutUnits());
        if (result != TOOL_RESULT_OK) {
            std::printf("%s", failure);
        }
        return result;
    }

    static int Fail(int result, const char *text) {
        std::printf("%s", text);
        return result;
    }

    // done is set for every answer except the four that continue the exchange. So FP_Finished ends
    // with TOOL_RESULT_OK, each error answer ends with its result, and an unknown byte ends with
    // TOOL_RESULT_INTERNAL_ERROR.
    int Handle(uint8_t answer, bool *done) {
        *done = answer != FP_StartOK && answer != FP_ImageOK && answer != FP_SectorOK &&
                answer != FP_ReturnBlockSize;
        switch (answer) {
        case FP_StartOK: {
            UpdaterTrace(4, "Updater: FP_StartOK received. sending address and size\n");
            uint8_t word[4];
            // Address and size go out little-endian, address first; a failed address write stops
            // before the size.
            vrdn::formats::StoreLe32(word, address_);
            const int result =
                Write(word, 4, "\nError! TOOL_ReadComPortWithTimeout failed on sending the startAddress.\n");
            if (result != TOOL_RESULT_OK) {
                return result;
            }
            vrdn::formats::StoreLe32(word, size_);
            return Write(word, 4,
                         "\nError! TOOL_ReadComPortWithTimeout failed on sending the uploading size.\n");
        }
        case FP_ImageOK:
            UpdaterTrace(4, "Updater: FP_ImageOK received\n");
            return Write(&FP_RequestBlockSize, 1,
                         "\nError! TOOL_ReadComPortWithTimeout failed on sending the FP_RequestBlockSize.\n");
        case FP_SectorOK:
            UpdaterTrace(4, "Updater: FP_SectorOK received\n");
            return Write(&FP_RequestBlockSize, 1, "\nError! Write FP_RequestBlockSize failed.\n");
        case FP_ReturnBlockSize:
            UpdaterTrace(4, "Updater: FP_ReturnBlockSize received\n");
            return ReceiveBlock();
        case FP_AddrWrong:
            return Fail(TOOL_RESULT_INVALID_IMAGE_ADDRESS, "\nError! Uploading address is invalid!\n");
        case FP_ImageTooLarge:
            return Fail(TOOL_RESULT_INVALID_VALUE, "\nError! Uploading size is too loarge!\n");
        // A resend request is not served here; it ends the read-back with TOOL_RESULT_ERROR.
        case FP_Resend:
            return Fail(TOOL_RESULT_ERROR, "\nError! FP_Resend received.\n");
        case FP_Failed:
            return Fail(TOOL_RESULT_SYNCHRONIZATION_ERROR, "\nError! FP_Failed received.\n");
        case FP_Finished:
            UpdaterTrace(4, "Updater: FP_Finished received\n");
            return TOOL_RESULT_OK;
        default:
            return Fail(TOOL_RESULT_INTERNAL_ERROR, "\nError! Internal Error.\n");
        }
    }

    // The phone announces each block's size as a little-endian word. The buffer is allocated once,
    // at the first block's size, and later blocks must fit in it: with a first block of 0x800
    // bytes, a later one of 0x1000 fails as an overflow. A first size of 0 gets a one-byte buffer
    // but leaves allocated_ at 0, so every later non-empty block is refused.
    int ReceiveBlock() {
        uint8_t word[4];
        int result = TOOL_ReadComPortWithTimeout(record_, word, 4, ComReadTimeoutUnits());
        if (result != TOOL_RESULT_OK) {
            return Fail(result, "\nError! reading returned block size failed.\n");
        }
        const uint32_t size = vrdn::formats::LoadLe32(word);
        UpdaterTrace(4, "Updater: returned block size = 0x%x\n", size);
        if (!buffer_) {
            // A first block beyond both the request and the largest block
            // any phone sends is out of step: nothing is allocated for it.
            if (size > size_ && size > kLargeBlockBuffer) {
                return Fail(TOOL_RESULT_INTERNAL_ERROR,
                            "\nError! failed to allocate buffer for receiving the data.\n");
            }
            // nothrow turns a failed allocation into a null pointer, checked next, instead of an
            // exception.
            buffer_.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
            if (!buffer_) {
                return Fail(TOOL_RESULT_INTERNAL_ERROR,
                            "\nError! failed to allocate buffer for receiving the data.\n");
            }
            allocated_ = size;
        } else if (size > allocated_) {
            std::printf("\nError! buffer overflow! req size = 0x%x > alloc_size = 0x%x\n", size, allocated_);
            return TOOL_RESULT_INTERNAL_ERROR;
        }
        UpdaterTrace(4, "Updater: _RecSector\n");
        // The block is written only after _RecSector succeeds; a short file write gives
        // TOOL_RESULT_FILE_WRITE_ERROR.
        result = _RecSector(record_, buffer_.get(), size, progress_);
        if (result != TOOL_RESULT_OK) {
            return Fail(result, "\nError! _RecSector failed\n");
        }
        return std::fwrite(buffer_.get(), 1, size, output_) == size ? TOOL_RESULT_OK
                                                                    : TOOL_RESULT_FILE_WRITE_ERROR;
    }

    ComPortRecord *record_;
    FILE *output_;
    uint32_t address_;
    // Requested size, sent to the phone and used as one of the two bounds on the first block.
    uint32_t size_;
    TOOL_ProgressCb progress_;
    // Null until the first block arrives.
    std::unique_ptr<uint8_t[]> buffer_;
    // Size of the first block, the limit for every later one.
    uint32_t allocated_ = 0;
};

} // namespace

// Opens the port, creates or truncates the output file, sends the mode byte and the start request,
// then runs the capture. Once the port is open it is closed on every path, and CloseOutputFile
// receives the result whether or not the capture worked. spare selects FP_StartUploadSpareReq over
// FP_StartUploadReq.
int CaptureImageSerial(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                       TOOL_ProgressCb progress, bool spare) {
    int result = TOOL_OpenComPort(record);
    if (result != TOOL_RESULT_OK) {
        std::printf("\nError! Failed to open the comp port!\n");
        TOOL_CloseComPort(record); // a refused speed code leaves it open
        return result;
    }
    FILE *file = std::fopen(output, "wb");
    if (file == nullptr) {
        std::printf("\nError! Failed to open the file - %s\n", output);
        TOOL_CloseComPort(record);
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    result = SendNextModeByte(record, ModeEchoReport::Print);
    if (result == TOOL_RESULT_OK) {
        const uint8_t start = spare ? FP_StartUploadSpareReq : FP_StartUploadReq;
        result = TOOL_WriteComPortWithTimeout(record, &start, 1, ComWriteTimeoutUnits());
    }
    if (result == TOOL_RESULT_OK) {
        UpdaterTrace(4, "Updater: FP_StartUploadReq sent\n");
        result = SerialCapture(record, file, address, size, progress).Run();
    }
    TOOL_CloseComPort(record);
    return CloseOutputFile(file, result);
}

int TOOL_CaptureImage(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                      TOOL_ProgressCb progress) {
    return CaptureImageSerial(output, record, address, size, progress, false);
}

} // namespace sorvind
