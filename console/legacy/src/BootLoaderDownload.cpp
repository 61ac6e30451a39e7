/*
 * Serial boot loader download for the older variant. DownloadImageNoOpen checks the speed code,
 * opens the port and runs Download. Download opens the image, takes address and length from an
 * 8-byte header or the file size, synchronises with the phone and hands over to AnswerLoop.
 * AnswerLoop reacts to one answer byte at a time: it sends address and length, requests block
 * sizes, reads that many image bytes and sends them with a sum byte. It resends the kept block on
 * request. The cancel flag is cleared at the start and checked after each answer.
 */
#include "legacy/BootLoaderDownload.h"

#include <memory>
#include <vector>

#include "legacy/LegacyComPort.h"
#include "legacy/LegacySettings.h"
#include "sorvind/ByteHelpers.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/debug.h"
#include "vrdn/platform/file.h"

namespace legacy {

namespace {

// The largest write per progress step in SendSerialBlock.
constexpr uint32_t kSerialPiece = 1024;
// The pause between synchronisation attempts.
constexpr uint32_t kSyncPauseMs = 1000;

// Most significant byte first: 0x12345678 becomes 12 34 56 78.
void PutBigEndian(uint8_t *into, uint32_t value) {
    into[0] = static_cast<uint8_t>(value >> 24);
    into[1] = static_cast<uint8_t>(value >> 16);
    into[2] = static_cast<uint8_t>(value >> 8);
    into[3] = static_cast<uint8_t>(value);
}

// The inverse of PutBigEndian: bytes 00 00 10 00 give 4096.
uint32_t GetBigEndian(const uint8_t *from) {
    return uint32_t(from[0]) << 24 | uint32_t(from[1]) << 16 | uint32_t(from[2]) << 8 | from[3];
}

using vrdn::platform::FileCloser;

// The phone's answers after FP_StartOK, until it finishes or fails.
class AnswerLoop {
public:
    // The buffer holds kBlockBuffer bytes and keeps the last block between answers, so a resend
    // repeats it without reading the file again.
    AnswerLoop(ComPortRecord *record, std::FILE *image, uint32_t address, uint32_t length,
               TOOL_ProgressCb progress)
        : record_(record), image_(image), address_(address), length_(length), progress_(progress),
          block_(kBlockBuffer) {}

    // Starts from the FP_StartOK that synchronisation already received. Each read passes 0 units,
    // so it waits the variant's default.
    int Run(uint8_t answer) {
        for (;;) {
            bool done = false;
            int result = Handle(answer, done);
            // A cancel request stops the loop with the step's own result; DownloadImageNoOpen then
            // reports the cancel instead.
            if (done || result != TOOL_RESULT_OK || CancelFlag() != 0) {
                return result;
            }
            result = TOOL_ReadComPortWithTimeout(record_, &answer, 1, 0);
            if (result != TOOL_RESULT_OK) {
                return result;
            }
        }
    }

private:
    int Handle(uint8_t answer, bool &done) {
        switch (answer) {
        case sorvind::FP_StartOK: {
            uint8_t words[8];
            PutBigEndian(words, address_);
            PutBigEndian(words + 4, length_);
            // Address then length, four bytes each, as two writes; the length is not sent if the
            // address write fails.
            int result = TOOL_WriteComPortWithTimeout(record_, words, 4, 0);
            return result != TOOL_RESULT_OK ? result : TOOL_WriteComPortWithTimeout(record_, words + 4, 4, 0);
        }
        case sorvind::FP_ImageOK:
        case sorvind::FP_SectorOK:
            // Both answers lead to a request for the next block size.
            return TOOL_WriteComPortWithTimeout(record_, &sorvind::FP_RequestBlockSize, 1, 0);
        case sorvind::FP_ReturnBlockSize:
            return SendNextBlock();
        case sorvind::FP_Resend:
            // Before any block blockSize_ is 0, so only the block-end progress call and a sum byte
            // go out.
            return SendSerialBlock(record_, block_.data(), blockSize_, progress_);
        case sorvind::FP_AddrWrong:
        case sorvind::FP_ImageTooLarge:
            done = true;
            // The phone's address and size refusals map to the same result.
            return TOOL_RESULT_INVALID_IMAGE_ADDRESS;
        case sorvind::FP_Failed:
            done = true;
            return TOOL_RESULT_SYNCHRONIZATION_ERROR;
        case sorvind::FP_Finished:
            done = true;
            return TOOL_RESULT_OK;
        default:
            // Any unknown byte ends the download.
            done = true;
            return TOOL_RESULT_INTERNAL_ERROR;
        }
    }

    int SendNextBlock() {
        uint8_t sizeBytes[4];
        const int result = TOOL_ReadComPortWithTimeout(record_, sizeBytes, 4, 0);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        const uint32_t size = GetBigEndian(sizeBytes);
        // A block beyond the buffer is refused before anything is read.
        if (size > block_.size() || !GetSector(image_, block_.data(), size)) {
            return TOOL_RESULT_INTERNAL_ERROR;
        }
        // Kept only after the read succeeded, so a later resend repeats the last good block.
        blockSize_ = size;
        return SendSerialBlock(record_, block_.data(), blockSize_, progress_);
    }

    ComPortRecord *record_;
    std::FILE *image_;
    uint32_t address_;
    uint32_t length_;
    TOOL_ProgressCb progress_;
    std::vector<uint8_t> block_;
    uint32_t blockSize_ = 0;
};

// Writes FP_StartReq and reads a byte until FP_StartOK, a second apart,
// whatever the writes and reads give.
void Synchronise(ComPortRecord *record) {
    // Has no retry limit: it returns only once the phone answers FP_StartOK.
    for (;;) {
        TOOL_WriteComPortWithTimeout(record, &sorvind::FP_StartReq, 1, 0);
        uint8_t answer = 0;
        if (TOOL_ReadComPortWithTimeout(record, &answer, 1, 0) == TOOL_RESULT_OK &&
            answer == sorvind::FP_StartOK) {
            return;
        }
        vrdn::platform::SleepMs(kSyncPauseMs);
    }
}

int Download(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
             bool bootHeader) {
    vrdn::platform::DebugOutput("Updater: Opening Image File");
    // FileCloser closes the image on every return path.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(image, "rb"));
    if (!file) {
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    uint32_t length = 0;
    // With a header the address argument is replaced: bytes 00 10 00 00 00 00 20 00 give address
    // 0x100000 and length 0x2000, and the image data follows right after.
    if (bootHeader) {
        uint8_t header[8];
        if (!GetSector(file.get(), header, sizeof(header))) {
            return TOOL_RESULT_INTERNAL_ERROR;
        }
        address = GetBigEndian(header);
        length = GetBigEndian(header + 4);
    } else {
        const uint64_t fileLength = sorvind::GetStreamLength(file.get());
        // The phone receives the length as 4 bytes, so files over 32 bits are refused.
        if (fileLength > UINT32_MAX) {
            return TOOL_RESULT_INVALID_VALUE;
        }
        length = static_cast<uint32_t>(fileLength);
    }
    Synchronise(record);
    return AnswerLoop(record, file.get(), address, length, progress).Run(sorvind::FP_StartOK);
}

} // namespace

// False on any short read, including end of file; the bytes already read stay in the buffer.
bool GetSector(std::FILE *file, uint8_t *buffer, uint32_t count) {
    return std::fread(buffer, 1, count, file) == count;
}

// A 2500-byte block goes out as 1024, 1024 and 452 with progress(0) after each piece, then
// progress(1), then the 8-bit sum of all 2500 bytes.
int SendSerialBlock(ComPortRecord *record, const uint8_t *data, uint32_t length, TOOL_ProgressCb progress) {
    for (uint32_t sent = 0; sent < length;) {
        const uint32_t piece = length - sent < kSerialPiece ? length - sent : kSerialPiece;
        const int result = TOOL_WriteComPortWithTimeout(record, data + sent, piece, 0);
        if (result != TOOL_RESULT_OK) {
            return result;
        }
        sent += piece;
        progress(0);
    }
    progress(1);
    const uint8_t sum = sorvind::ByteSum8(data, length);
    return TOOL_WriteComPortWithTimeout(record, &sum, 1, 0);
}

int DownloadImageNoOpen(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
                        bool bootHeader) {
    // Cleared first, so a request left from an earlier download does not stop this one.
    CancelFlag() = 0;
    if (!sorvind::IsDownloadSpeedCode(record->speedCode)) {
        return TOOL_RESULT_INVALID_VALUE;
    }
    const int opened = TOOL_OpenComPort(record);
    if (opened != TOOL_RESULT_OK) {
        // The port is closed even after a failed open.
        TOOL_CloseComPort(record);
        return opened;
    }
    const int result = Download(image, record, address, progress, bootHeader);
    if (result != TOOL_RESULT_OK) {
        std::printf("\n\nImage download error: Closing ComPort\n");
    }
    TOOL_CloseComPort(record);
    // A cancel overrides whatever the download returned, including success.
    return CancelFlag() != 0 ? TOOL_RESULT_OPERATION_CANCELED : result;
}

} // namespace legacy
