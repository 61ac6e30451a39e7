/*
 * Erases flash ranges and reads flash back over the message session. CleanRange splits a byte
 * range into whole erase units, which CleanUnits erases with one FP_CleanReq, and partial units at
 * either end, which the zeros download overwrites. ReadBack asks for bytes in pieces of
 * readBackChunk_ and gathers the phone's FP_ImageOK blocks into the caller's buffer.
 * ReadBackToFile calls it once per file chunk and appends each chunk to the file. Besides the
 * session and the zeros download, the only state is the two sizes fixed at construction.
 */
#include "EraseReadBack.h"

#include <algorithm>
#include <cstdio>

#include "FlashLoaderCodes.h"
#include "ReplyCode.h"
#include "Timing.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/IncomingMessage.h"
#include "kestrant/LoaderOperations.h"

#define ERASE_LOG(severity, ...) PROTOCOL_LOG(session_.Log(), severity, __VA_ARGS__)

namespace kestrant {

using namespace flashloader;

namespace {
constexpr unsigned kCleanReplySize = 8;
constexpr uint32_t kChunkPauseMs = 50;

bool IsBlank(const unsigned char *data, size_t size) {
    return std::all_of(data, data + size, [](unsigned char byte) { return byte == 0x00 || byte == 0xFF; });
}
} // namespace

// A zero erase unit or read-back chunk takes the default, so neither is ever zero: CleanRange
// divides by the unit and ReadBack steps by the chunk.
EraseReadBack::EraseReadBack(MessageSession &session, ImageDownload &zeros, uint32_t eraseUnit,
                             uint32_t readBackChunk)
    : session_(session), zeros_(zeros), eraseUnit_(eraseUnit ? eraseUnit : kDefaultEraseUnit),
      readBackChunk_(readBackChunk ? readBackChunk : kDefaultReadBackChunk) {}

int EraseReadBack::CleanRange(uint64_t first, uint64_t last) {
    const uint64_t unit = eraseUnit_;
    // With unit 0x1000, first 0x800 and last 0x37FF: alignedFirst is 0x1000, rest 0x800 and
    // alignedLast 0x2FFF. Units 0x1000 to 0x2FFF are erased, and 0x800 to 0xFFF and 0x3000 to
    // 0x37FF get zeros.
    const uint64_t alignedFirst = (first + unit - 1) / unit * unit;
    const uint64_t rest = (last + 1) % unit;
    const uint64_t alignedLast = last > rest ? last - rest : alignedFirst;
    ERASE_LOG(kSeverityInfo, "USBCleanFlashEx: startAddress:%llx endAddress:%llx.",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(last));
    ERASE_LOG(kSeverityInfo, "USBCleanFlashEx: CleanStart:%llx CleanEnd:%llx.",
              static_cast<unsigned long long>(alignedFirst), static_cast<unsigned long long>(alignedLast));
    // No whole unit fits here. For example, first 0x100 and last 0x200 give alignedLast =
    // alignedFirst = 0x1000, so all last - first + 1 bytes are overwritten with zeros instead.
    if (alignedFirst >= alignedLast)
        return zeros_.SendBuffer(nullptr, first, last - first + 1, kKindZeros);

    int result = CleanUnits(alignedFirst, alignedLast);
    if (result != kOk)
        return result;
    // Head and tail are zeroed only after the erase succeeded; a failing head stops before the
    // tail is written.
    if (alignedFirst > first) {
        result = zeros_.SendBuffer(nullptr, first, alignedFirst - first, kKindZeros);
        if (result != kOk)
            return result;
    }
    if (last > alignedLast)
        result = zeros_.SendBuffer(nullptr, alignedLast + 1, last - alignedLast, kKindZeros);
    return result;
}

int EraseReadBack::CleanUnits(uint64_t first, uint64_t last) {
    ERASE_LOG(kSeverityVerbose, "Updater: Entering USBCleanFlash.");
    // One request covers all the units, with both the start and the end address as parameters.
    const int result =
        session_.Send(IdFor(kCleanReq, last), 0, {AddressParam(first, last), AddressParam(last, last)});
    if (result != kOk) {
        ERASE_LOG(kSeverityVerbose, "Error: WriteBuffer failed.");
        return result;
    }
    // Replies other than kCleanDone are read and dropped. The loop ends only on kCleanDone or a
    // failed read.
    while (true) {
        unsigned char reply[kCleanReplySize];
        if (session_.ReadReply(reply, sizeof reply) != kOk) {
            ERASE_LOG(kSeverityVerbose, "Error: ReadBuffer failed.");
            return kReadFailed;
        }
        if (reply[0] == kCleanDone)
            return kOk;
    }
}

int EraseReadBack::ReadBackToFile(const char *path, uint64_t start, uint64_t length,
                                  const std::function<void()> &openFailed) {
    bool blank = true;
    // Each chunk reopens the file for appending and closes it once written, so only one chunk
    // buffer is held at a time. If a later chunk cannot open the file, the chunks written before
    // it stay in the file.
    for (uint64_t done = 0; done < length;) {
        const uint64_t chunk = std::min(length - done, kFileChunk);
        FilePtr file(std::fopen(path, "ab"));
        if (!file) {
            ERASE_LOG(kSeverityError, "Failed to open the output file %s.", path);
            if (openFailed)
                openFailed();
            return kFileFailed;
        }
        std::unique_ptr<unsigned char[]> memory = AllocateBuffer(static_cast<size_t>(chunk));
        if (!memory) {
            ERASE_LOG(kSeverityError, "Failed to allocate memory.");
            return kNoMemory;
        }
        const int result = ReadBack(memory.get(), start + done, static_cast<uint32_t>(chunk));
        if (result != kOk) {
            ERASE_LOG(kSeverityError, "Failed to CaptureBuffer.");
            return result;
        }
        // Once a chunk holds any other byte, later chunks are not checked. With length 0 no chunk
        // is read, blank stays true and the result is kBlankReadBack.
        if (blank)
            blank = IsBlank(memory.get(), static_cast<size_t>(chunk));
        // The chunk counts as written only once it has left the stream.
        const bool written = std::fwrite(memory.get(), 1, static_cast<size_t>(chunk), file.get()) == chunk &&
                             std::fflush(file.get()) == 0 && std::fclose(file.release()) == 0;
        if (!written) {
            ERASE_LOG(kSeverityError, "Failed to write backup file.");
            return kBackupWriteFailed;
        }
        ERASE_LOG(kSeverityInfo, "CaptureImage: finish address 0x%llx size 0x%lx.",
                  static_cast<unsigned long long>(start + done), static_cast<unsigned long>(chunk));
        memory.reset();
        Pause(kChunkPauseMs);
        done += chunk;
    }
    // A blank read-back still leaves its bytes in the file; only the result differs from kOk.
    if (blank) {
        ERASE_LOG(kSeverityVerbose, "CaptureImage:All 0xFF or 0x00 captured");
        return kBlankReadBack;
    }
    return kOk;
}

int EraseReadBack::ReadBack(unsigned char *buffer, uint64_t address, uint32_t length) {
    if (length == 0)
        return kOk;
    const uint32_t chunk = readBackChunk_;
    int lastAck = kOk;
    // Each piece is its own FP_StartUploadReq. Length 0x2800 with chunk 0x1000 asks for 0x1000 at
    // address, 0x1000 at address+0x1000 and 0x800 at address+0x2000.
    for (uint32_t done = 0; done < length;) {
        const uint32_t piece = std::min(chunk, length - done);
        const uint64_t pieceAddress = address + done;
        ERASE_LOG(kSeverityVerbose, "Updater: FP_StartUploadReq sent.");
        int result = session_.Send(IdFor(kStartUploadReq, pieceAddress), 0,
                                   {AddressParam(pieceAddress, pieceAddress), piece, 0});
        if (result != kOk)
            return result;
        uint32_t got = 0;
        bool pieceDone = false;
        while (!pieceDone) {
            unsigned char bytes[IncomingMessage::kSize];
            if (session_.ReadReply(bytes, sizeof bytes) != kOk)
                return kReadFailed;
            const IncomingMessage reply(bytes, sizeof bytes);
            switch (reply.Code()) {
            case FP_ImageOK: {
                ERASE_LOG(kSeverityVerbose, "Updater: FP_ImageOK received.");
                const uint32_t block = reply.Word1();
                // The first block's Word2 is not checked, and a non-zero one later is only logged.
                // For example, with piece 0x800 and got 0x600, a block of 0x300 is refused.
                if (got > 0 && reply.Word2() != 0)
                    ERASE_LOG(kSeverityVerbose, "Checksum Error.");
                // Never more than the piece has room for.
                if (block > piece - got) {
                    ERASE_LOG(kSeverityError, "Error, invalid transfer size is recieved from target.");
                    return kRefused;
                }
                // The block's bytes are read only after its acknowledgement went out, and they are
                // placed right behind the bytes already received for this piece.
                if (session_.SendAck(kImageOkAck) != kOk)
                    return kWriteFailed;
                if (block > 0 && session_.ReadBytes(buffer + done + got, block) != kOk)
                    return kReadFailed;
                got += block;
                break;
            }
            case FP_Finished:
                ERASE_LOG(kSeverityVerbose, "Updater: Received FP_Finished.");
                // lastAck keeps only the acknowledgement result of the latest FP_Finished, and
                // that becomes the result of the whole read-back.
                lastAck = session_.SendAck(kFinishedAck);
                // A piece the phone ended early holds no data of the phone.
                if (got < piece) {
                    ERASE_LOG(kSeverityError, "Updater: FP_Finished after 0x%x of 0x%x bytes.", got, piece);
                    return kReadFailed;
                }
                pieceDone = true;
                break;
            case FP_AddrWrong:
                ERASE_LOG(kSeverityError, "Updater: Received FP_AddrWrong.");
                return kRefused;
            case FP_ImageTooLarge:
                ERASE_LOG(kSeverityVerbose, "Updater: Received FP_ImageTooLarge.");
                return kRefused;
            // Any other reply code is ignored and the next reply is read.
            default:
                break;
            }
        }
        done += piece;
    }
    return lastAck;
}

} // namespace kestrant
