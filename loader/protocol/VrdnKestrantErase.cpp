// Erase (whole units with FP_CleanReq, partial units overwritten with zeros),
// read-back (FP_StartUploadReq in chunks) and the closing commands.

#include <algorithm>
#include <cstring>

#include "Link.h"
#include "ReplyCode.h"
#include "Timing.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/IncomingMessage.h"
#include "kestrant/VrdnKestrant.h"

namespace {
constexpr unsigned kCleanReplySize = 8;
constexpr uint32_t kChunkPauseMs = 50;
constexpr uint32_t kReopenPauseMs = 100;
constexpr uint32_t kCommandPauseMs = 10;

bool StartsWith(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsBlank(const unsigned char *data, size_t size) {
    return std::all_of(data, data + size, [](unsigned char byte) { return byte == 0x00 || byte == 0xFF; });
}
} // namespace

int VrdnKestrant::CleanFlash(const Descriptor &descriptor) {
    const uint64_t start = kestrant::ParseHex(descriptor.startAddress);
    const uint64_t size = kestrant::ParseHex(descriptor.size);
    // An empty range erases nothing (it must not wrap into a whole-flash erase).
    if (size == 0)
        return kOk;
    return USBCleanFlashEx(start, start + size - 1);
}

int VrdnKestrant::CleanWholeFlash() { return USBCleanFlash(0, 0); }

int VrdnKestrant::USBCleanFlashEx(uint64_t first, uint64_t last) {
    const uint64_t unit = m_dwEraseUnit ? m_dwEraseUnit : kDefaultEraseUnit;
    const uint64_t alignedFirst = (first + unit - 1) / unit * unit;
    const uint64_t rest = (last + 1) % unit;
    const uint64_t alignedLast = last > rest ? last - rest : alignedFirst;
    KESTRANT_LOG(kSeverityInfo, "USBCleanFlashEx: startAddress:%llx endAddress:%llx.",
                 static_cast<unsigned long long>(first), static_cast<unsigned long long>(last));
    KESTRANT_LOG(kSeverityInfo, "USBCleanFlashEx: CleanStart:%llx CleanEnd:%llx.",
                 static_cast<unsigned long long>(alignedFirst), static_cast<unsigned long long>(alignedLast));
    if (alignedFirst >= alignedLast)
        return DownloadBuffer(nullptr, first, last - first + 1, kKindZeros);

    int result = USBCleanFlash(alignedFirst, alignedLast);
    if (result != kOk)
        return result;
    if (alignedFirst > first) {
        result = DownloadBuffer(nullptr, first, alignedFirst - first, kKindZeros);
        if (result != kOk)
            return result;
    }
    if (last > alignedLast)
        result = DownloadBuffer(nullptr, alignedLast + 1, last - alignedLast, kKindZeros);
    return result;
}

int VrdnKestrant::USBCleanFlash(uint64_t first, uint64_t last) {
    KESTRANT_LOG(kSeverityVerbose, "Updater: Entering USBCleanFlash.");
    int result =
        SendMessage(IdFor(kCleanReq, last), 0, {AddressParam(first, last), AddressParam(last, last)});
    if (result != kOk) {
        KESTRANT_LOG(kSeverityVerbose, "Error: WriteBuffer failed.");
        return result;
    }
    while (true) {
        unsigned char reply[kCleanReplySize];
        if (ReadReply(reply, sizeof reply) != kOk) {
            KESTRANT_LOG(kSeverityVerbose, "Error: ReadBuffer failed.");
            return kReadFailed;
        }
        if (reply[0] == kCleanDone)
            return kOk;
    }
}

int VrdnKestrant::Capture(const Descriptor &descriptor, uint64_t length, int /*ignored*/) {
    if (!m_pPort)
        return kNoPort;
    int result;
    if (StartsWith(descriptor.name, "rpmb_imei")) {
        result = USBUploadIMEIData(true, descriptor.backupPath);
    } else if (StartsWith(descriptor.name, "rpmb_ckdata")) {
        result = USBUploadCkdata(descriptor.backupPath);
    } else if (StartsWith(descriptor.name, "rpmb_oemkey")) {
        result = USBUploadKeyBox(descriptor.backupPath);
    } else if (length == 0) {
        KESTRANT_LOG(kSeverityVerbose, "CaptureImage:All 0xFF or 0x00 captured");
        result = kBlankReadBack;
    } else {
        result = CaptureToFile(descriptor, length);
    }
    // The port is closed and opened again whatever happened.
    ClosePort();
    kestrant::Pause(kReopenPauseMs);
    GetPort();
    return result;
}

int VrdnKestrant::CaptureToFile(const Descriptor &descriptor, uint64_t length) {
    const uint64_t start = kestrant::ParseHex(descriptor.startAddress);
    bool blank = true;
    for (uint64_t done = 0; done < length;) {
        const uint64_t chunk = std::min(length - done, kFileChunk);
        kestrant::FilePtr file(std::fopen(descriptor.backupPath, "ab"));
        if (!file) {
            KESTRANT_LOG(kSeverityError, "Failed to open the output file %s.", descriptor.backupPath);
            CloseOwnPort();
            return kFileFailed;
        }
        std::unique_ptr<unsigned char[]> memory = kestrant::AllocateBuffer(static_cast<size_t>(chunk));
        if (!memory) {
            KESTRANT_LOG(kSeverityError, "Failed to allocate memory.");
            return kNoMemory;
        }
        const int result = CaptureBuffer(memory.get(), start + done, static_cast<uint32_t>(chunk));
        if (result != kOk) {
            KESTRANT_LOG(kSeverityError, "Failed to CaptureBuffer.");
            return result;
        }
        if (blank)
            blank = IsBlank(memory.get(), static_cast<size_t>(chunk));
        // The chunk counts as written only once it has left the stream.
        const bool written = std::fwrite(memory.get(), 1, static_cast<size_t>(chunk), file.get()) == chunk &&
                             std::fflush(file.get()) == 0 && std::fclose(file.release()) == 0;
        if (!written) {
            KESTRANT_LOG(kSeverityError, "Failed to write backup file.");
            return kBackupWriteFailed;
        }
        KESTRANT_LOG(kSeverityInfo, "CaptureImage: finish address 0x%llx size 0x%lx.",
                     static_cast<unsigned long long>(start + done), static_cast<unsigned long>(chunk));
        memory.reset();
        kestrant::Pause(kChunkPauseMs);
        done += chunk;
    }
    if (blank) {
        KESTRANT_LOG(kSeverityVerbose, "CaptureImage:All 0xFF or 0x00 captured");
        return kBlankReadBack;
    }
    return kOk;
}

int VrdnKestrant::CaptureDescriptor(unsigned char *buffer, const Descriptor &descriptor, uint32_t length) {
    if (!buffer)
        return kNullBuffer;
    if (StartsWith(descriptor.name, "rpmb_imei"))
        return USBUploadIMEIData(buffer, true);
    if (StartsWith(descriptor.name, "rpmb_ckdata"))
        return USBUploadCkdata(buffer, 0);
    if (StartsWith(descriptor.name, "rpmb_oemkey"))
        return USBUploadKeyBox(buffer, 0);
    return CaptureBuffer(buffer, kestrant::ParseHex(descriptor.startAddress), length);
}

int VrdnKestrant::CaptureBuffer(unsigned char *buffer, uint64_t address, uint32_t length) {
    if (length == 0)
        return kOk;
    const uint32_t chunk = m_dwReadBackChunkSize ? m_dwReadBackChunkSize : kDefaultReadBackChunk;
    int lastAck = kOk;
    for (uint32_t done = 0; done < length;) {
        const uint32_t piece = std::min(chunk, length - done);
        const uint64_t pieceAddress = address + done;
        KESTRANT_LOG(kSeverityVerbose, "Updater: FP_StartUploadReq sent.");
        int result = SendMessage(IdFor(kStartUploadReq, pieceAddress), 0,
                                 {AddressParam(pieceAddress, pieceAddress), piece, 0});
        if (result != kOk)
            return result;
        uint32_t got = 0;
        bool pieceDone = false;
        while (!pieceDone) {
            unsigned char bytes[IncomingMessage::kSize];
            if (ReadReply(bytes, sizeof bytes) != kOk)
                return kReadFailed;
            const IncomingMessage reply(bytes, sizeof bytes);
            switch (reply.Code()) {
            case kestrant::FP_ImageOK: {
                KESTRANT_LOG(kSeverityVerbose, "Updater: FP_ImageOK received.");
                const uint32_t block = reply.Word1();
                if (got > 0 && reply.Word2() != 0)
                    KESTRANT_LOG(kSeverityVerbose, "Checksum Error.");
                // Never more than the piece has room for.
                if (block > piece - got) {
                    KESTRANT_LOG(kSeverityError, "Error, invalid transfer size is recieved from target.");
                    return kRefused;
                }
                if (SendAck(kImageOkAck) != kOk)
                    return kWriteFailed;
                if (block > 0 && PortLink().ReadExact(buffer + done + got, block) != kOk)
                    return kReadFailed;
                got += block;
                break;
            }
            case kestrant::FP_Finished:
                KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Finished.");
                lastAck = SendAck(kFinishedAck);
                // A piece the phone ended early holds no data of the phone.
                if (got < piece) {
                    KESTRANT_LOG(kSeverityError, "Updater: FP_Finished after 0x%x of 0x%x bytes.", got,
                                 piece);
                    return kReadFailed;
                }
                pieceDone = true;
                break;
            case kestrant::FP_AddrWrong:
                KESTRANT_LOG(kSeverityError, "Updater: Received FP_AddrWrong.");
                return kRefused;
            case kestrant::FP_ImageTooLarge:
                KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_ImageTooLarge.");
                return kRefused;
            default:
                break;
            }
        }
        done += piece;
    }
    return lastAck;
}

int VrdnKestrant::USBTargetReset() {
    if (!m_pPort) {
        KESTRANT_LOG(kSeverityError, "Error: Open port failed.");
        return kNoPort;
    }
    KESTRANT_LOG(kSeverityVerbose, "Updater: FP_StartReqReset sent.");
    const int result = SendMessage(kStartReqReset, 0, {0, 0});
    kestrant::Pause(kCommandPauseMs);
    CloseOwnPort();
    return result;
}

int VrdnKestrant::USBTargetAutoClose() { return SendPortCommand(kAutoCloseReq); }

int VrdnKestrant::SendPortCommand(uint8_t command) {
    if (!m_pPort) {
        KESTRANT_LOG(kSeverityError, "Error: Open port failed.");
        return kNoPort;
    }
    const int result = SendCommand(command);
    kestrant::Pause(kCommandPauseMs);
    return result;
}

void VrdnKestrant::CloseOwnPort() {
    try {
        m_pPort->Close();
    } catch (...) {
        // Closing is best effort: the caller's result stands.
    }
}

int VrdnKestrant::USBDirCmd(const char * /*command*/) {
    KESTRANT_LOG(kSeverityWarning, "Warning: USBDirCmd() Don't supported by loader.");
    return kOk;
}
