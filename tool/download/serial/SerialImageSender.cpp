/*
 * Carries out the serial image download's answer loop and the synchronisation run before it. Run
 * passes each answer byte to Handle, which writes the reply: the big-endian address and length, a
 * block-size request, or a block read from the image. block_ keeps the last block sent, so a
 * resend repeats it. The port read and write helpers share the library's common timeouts.
 */
#include "SerialImageSender.h"

#include "sorvind/BlockTransfer.h"
#include "sorvind/ByteHelpers.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"
#include "vrdn/formats/ByteOrder.h"
#include "vrdn/platform/clock.h"

namespace sorvind {

namespace {

constexpr uint32_t kResyncPauseMs = 1000;

int WriteByte(ComPortRecord *record, uint8_t byte) {
    return TOOL_WriteComPortWithTimeout(record, &byte, 1, ComWriteTimeoutUnits());
}

int ReadByte(ComPortRecord *record, uint8_t *byte) {
    return TOOL_ReadComPortWithTimeout(record, byte, 1, ComReadTimeoutUnits());
}

} // namespace

SerialImageSender::SerialImageSender(ComPortRecord *record, FILE *image, uint32_t address, uint32_t length,
                                     TOOL_ProgressCb progress, const SerialSendStyle &style)
    : record_(record), image_(image), address_(address), length_(length), progress_(progress), style_(style) {
}

void SerialImageSender::Trace(const char *text) const {
    if (style_.traces) {
        UpdaterTrace(4, "%s", text);
    }
}

// The first answer is supplied by the caller rather than read, so the loop can start from an
// answer already consumed by synchronisation. A cancel is seen only between answers, after the
// reply to one and before the next read.
int SerialImageSender::Run(uint8_t firstAnswer) {
    uint8_t answer = firstAnswer;
    for (;;) {
        bool done = false;
        const int result = Handle(answer, &done);
        if (done || result != TOOL_RESULT_OK) {
            return result;
        }
        if (style_.cancelCheck && Settings().cancel) {
            return TOOL_RESULT_OK; // the caller turns it into 220
        }
        const int read = ReadByte(record_, &answer);
        if (read != TOOL_RESULT_OK) {
            return read;
        }
    }
}

// done keeps the false that Run gave it for answers that continue the exchange and is set to true
// for the rest; a failed reply ends the loop through its result instead.
int SerialImageSender::Handle(uint8_t answer, bool *done) {
    switch (answer) {
    case FP_StartOK:
        Trace("Updater: Received FP_StartOK\n");
        return SendAddressAndLength();
    case FP_ImageOK:
        Trace("Updater: Received FP_ImageOK\n");
        return WriteByte(record_, FP_RequestBlockSize);
    case FP_SectorOK:
        Trace("Updater: Received FP_SectorOK\n");
        return WriteByte(record_, FP_RequestBlockSize);
    case FP_ReturnBlockSize:
        Trace("Updater: Received FP_ReturnBlockSize\n");
        return SendRequestedBlock();
    case FP_Resend:
        // Before any block there is nothing to repeat: only a sum byte of 0.
        Trace("Updater: Received FP_Resend\n");
        // block_ holds the last block as sent, after any byte swapping, so the repeat matches it
        // byte for byte.
        return SendSerialBlock(record_, block_.data(), static_cast<uint32_t>(block_.size()), progress_);
    case FP_AddrWrong:
        Trace("Updater: Received FP_AddrWrong\n");
        *done = true;
        return TOOL_RESULT_INVALID_IMAGE_ADDRESS;
    case FP_ImageTooLarge:
        Trace("Updater: Received FP_ImageTooLarge\n");
        *done = true;
        return TOOL_RESULT_INVALID_IMAGE_ADDRESS;
    case FP_Failed:
        Trace("Updater: Received FP_Failed\n");
        *done = true;
        return TOOL_RESULT_SYNCHRONIZATION_ERROR;
    case FP_Finished:
        Trace("Updater: Received FP_Finished\n");
        *done = true;
        return TOOL_RESULT_OK;
    default:
        *done = true;
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}

// Both words are big-endian, address first; a failed address write stops before the length.
int SerialImageSender::SendAddressAndLength() {
    uint8_t word[4];
    vrdn::formats::StoreBe32(word, address_);
    const int result = TOOL_WriteComPortWithTimeout(record_, word, 4, ComWriteTimeoutUnits());
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    vrdn::formats::StoreBe32(word, length_);
    return TOOL_WriteComPortWithTimeout(record_, word, 4, ComWriteTimeoutUnits());
}

int SerialImageSender::SendRequestedBlock() {
    uint8_t word[4];
    const int read = TOOL_ReadComPortWithTimeout(record_, word, 4, ComReadTimeoutUnits());
    if (read != TOOL_RESULT_OK) {
        return read;
    }
    // The requested size is big-endian here, unlike the little-endian size in the serial
    // read-back.
    const uint32_t size = vrdn::formats::LoadBe32(word);
    if (style_.sizeTrace) {
        UpdaterTrace(4, "Updater: FP_ReturnBlockSize 0x%x\n", size);
    }
    // The phone chooses the size; the buffer bounds it.
    if (size > style_.bufferSize) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    // block_ takes the requested size, so a later resend sends exactly this block.
    block_.resize(size);
    if (!GetSector(image_, block_.data(), size)) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    // Swapping needs both the style flag and the library's swap setting; with either one off, the
    // block goes out as read.
    if (style_.byteSwap && Settings().byteSwap) {
        std::printf("Do byte swapping (size: %d)\n", static_cast<int>(size));
        SwapWords32(block_.data(), size);
    }
    return SendSerialBlock(record_, block_.data(), size, progress_);
}

// Each round writes the optional wait byte and the start byte, then reads one answer. An
// FP_StartOK answer is consumed and ends the loop. A different answer always retries after the
// pause, while a failed write or read retries only with ignoreFailures, so with that flag set
// FP_StartOK is the only way out.
int SynchroniseWithPhone(ComPortRecord *record, const SerialSyncStyle &style) {
    for (;;) {
        if (style.traces) {
            UpdaterTrace(4, "Updater: Sending FP_StartReq\n");
        }
        int result = style.waitByte ? WriteByte(record, FP_WaitReq) : TOOL_RESULT_OK;
        if (result == TOOL_RESULT_OK) {
            result = WriteByte(record, FP_StartReq);
        }
        uint8_t answer = 0;
        if (result == TOOL_RESULT_OK) {
            result = ReadByte(record, &answer);
        }
        if (result == TOOL_RESULT_OK && answer == FP_StartOK) {
            return TOOL_RESULT_OK;
        }
        if (result != TOOL_RESULT_OK && !style.ignoreFailures) {
            return result;
        }
        if (style.traces) {
            UpdaterTrace(4, "Updater: out-of-sync - trying again\n");
        }
        vrdn::platform::SleepMs(kResyncPauseMs);
    }
}

} // namespace sorvind
