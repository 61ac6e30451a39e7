/*
 * Moves small device records and the memory size between the phone and a file or buffer over the
 * flash loader session. A download sends a header carrying the length and an 8-bit sum, then the
 * bytes each time the phone answers image-OK, until a finished or failed reply. An upload sends a
 * request and polls up to three times for a finished reply, which carries the record after a
 * four-byte head. Poll reads one reply, and Ended acknowledges finished or failed and sets the
 * result. Record files are written owner-only.
 */
#include "DeviceRecords.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FlashLoaderCodes.h"
#include "ReplyCode.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/IncomingMessage.h"
#include "vrdn/platform/file.h"

namespace kestrant {
namespace {
// Bytes that precede the record in an upload reply; the record is copied from this offset.
constexpr unsigned kUploadHead = 4;
// Number of replies polled before an upload or memory-size request gives up.
constexpr int kUploadTries = 3;
// Length asked for in the memory-size request; the answer comes in words two and three of the
// reply.
constexpr uint32_t kMemSizeLength = 12;
constexpr mode_t kRecordFileMode = 0600;

// Record files hold secrets: only the owner may read them, also when the file
// was there before.
int OpenRecordFile(const char *path) {
    // Opening without O_TRUNC and then calling fchmod and ftruncate tightens the mode and empties
    // the file whether it is new or already there. On failure the descriptor is closed.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, kRecordFileMode);
    if (fd < 0)
        return -1;
    if (::fchmod(fd, kRecordFileMode) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

// The record kinds: ids, lengths and texts.
const DeviceRecords::Kind DeviceRecords::kImei{flashloader::kImeiDownload, flashloader::kImeiUpload, 15,
                                               "wrong IMEI in the file.", "Updater: -USBUploadIMEIData OK."};
const DeviceRecords::Kind DeviceRecords::kKeyBox{flashloader::kKeyBoxDownload, flashloader::kKeyBoxUpload, 16,
                                                 "wrong OEM_key data in the file.",
                                                 "Updater: -USBUploadKeyBox OK."};
const DeviceRecords::Kind DeviceRecords::kCkdata{flashloader::kCkdataDownload, flashloader::kCkdataUpload,
                                                 2400, "wrong ckdata in the file.",
                                                 "Updater: -USBUploadckdata OK."};
// Device info has no wrong-file text. DownloadFile takes that null to mean any nonzero short read
// is accepted instead of demanding the full length.
const DeviceRecords::Kind DeviceRecords::kDevInfo{flashloader::kDevInfoDownload, flashloader::kDevInfoUpload,
                                                  4096, nullptr, "Updater: -USBUploadDevinfo OK."};

int DeviceRecords::Download(uint16_t id, const unsigned char *data, uint32_t length) {
    if (!data)
        return flashloader::kNullBuffer;
    // The sum over the record goes in the header, ahead of the bytes sent after image-OK.
    const uint32_t sum = Sum8(data, length);
    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: get checksum = 0x%x.", sum);
    int result = session_.Send(id, flashloader::kDeviceDataFlags, {length, sum});
    if (result != flashloader::kOk)
        return result;
    while (true) {
        unsigned char bytes[IncomingMessage::kSize];
        if (Poll("Updater: polling ImageOk.", bytes, sizeof bytes) != flashloader::kOk)
            return flashloader::kReadFailed;
        const IncomingMessage reply(bytes, sizeof bytes);
        // Every image-OK is answered by sending the whole record again. Only finished, failed or a
        // read error leave the loop; any other code is logged and polled again.
        if (reply.Code() == FP_ImageOK) {
            PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: FP_ImageOK received.");
            result = session_.SendBytes(data, length);
            if (result != flashloader::kOk) {
                PROTOCOL_LOG(log_, kSeverityError, "WriteBuffer return failed.");
                return result;
            }
            continue;
        }
        if (Ended(reply.Code(), result))
            break;
    }
    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: -USBDownloadDCBuffer.");
    // result is the finished acknowledgement's send status, or kRefused after failed.
    return result;
}

int DeviceRecords::Upload(uint16_t id, unsigned char *buffer, uint32_t length) {
    if (!buffer)
        return flashloader::kNullBuffer;
    int result = session_.Send(id, flashloader::kDeviceDataFlags, {length, 0});
    if (result != flashloader::kOk) {
        PROTOCOL_LOG(log_, kSeverityError, "WriteBuffer return failed.");
        return result;
    }
    // A single poll reads the four-byte head and the record together.
    std::vector<unsigned char> reply(kUploadHead + length);
    for (int tries = 0; tries < kUploadTries; ++tries) {
        if (Poll("Updater: polling FP_Finished.", reply.data(), static_cast<unsigned>(reply.size())) !=
            flashloader::kOk)
            return flashloader::kReadFailed;
        // An unexpected first byte uses up one try. A failed reply returns kRefused and leaves the
        // buffer untouched.
        if (!Ended(reply[0], result))
            continue;
        if (reply[0] == FP_Finished) {
            std::memcpy(buffer, reply.data() + kUploadHead, length);
            // The buffer must hold length + 1 bytes for this terminator; UploadFile allocates it
            // that way.
            buffer[length] = 0;
            PROTOCOL_LOG(log_, kSeverityVerbose, "Get devinfo from the phone:");
            PROTOCOL_LOG(log_, kSeverityVerbose, "record 0x%x: %u bytes, sum 0x%x", id, length,
                         Sum8(buffer, length));
        }
        return result;
    }
    // Three replies without data leave the buffer unfilled.
    return flashloader::kReadFailed;
}

int DeviceRecords::DownloadFile(const Kind &kind, const char *path, uint32_t length) {
    if (!path) {
        PROTOCOL_LOG(log_, kSeverityError, "Invalid parameter.");
        return flashloader::kRefused;
    }
    FilePtr file = OpenForRead(path);
    if (!file) {
        PROTOCOL_LOG(log_, kSeverityError, "Failed to open file %s for read.", path);
        return flashloader::kBadImage;
    }
    std::vector<unsigned char> data(length);
    // fread may return fewer than length bytes; got is the count that gets sent.
    const size_t got = std::fread(data.data(), 1, length, file.get());
    file.reset();
    // Kinds with a wrong-file text demand exactly length bytes; kinds without one accept any
    // nonzero count up to length.
    if (!kind.wrongFileText) {
        if (got == 0) {
            PROTOCOL_LOG(log_, kSeverityError, "No devinfo data in the file. (0x%x).", 0u);
            return flashloader::kRefused;
        }
    } else if (got != length) {
        PROTOCOL_LOG(log_, kSeverityError, "%s (0x%x).", kind.wrongFileText, static_cast<unsigned>(got));
        return flashloader::kRefused;
    }
    return Download(kind.downloadId, data.data(), static_cast<uint32_t>(got));
}

int DeviceRecords::UploadFile(const Kind &kind, const char *path, uint32_t length) {
    if (!path) {
        std::fputs("Error, Invalid parameter.", stdout);
        std::fflush(stdout);
        return flashloader::kRefused;
    }
    const int fd = OpenRecordFile(path);
    if (fd < 0) {
        PROTOCOL_LOG(log_, kSeverityError, "Failed to open file %s for write.", path);
        return flashloader::kFileFailed;
    }
    // One extra zeroed byte takes the terminator that Upload writes; only length bytes go to the
    // file.
    std::vector<unsigned char> buffer(length + 1, 0);
    int result = Upload(kind.uploadId, buffer.data(), length);
    if (result != flashloader::kOk) {
        PROTOCOL_LOG(log_, kSeverityError, "Failed to read devinfo.");
    } else if (!vrdn::platform::WriteAll(fd, buffer.data(), length)) {
        PROTOCOL_LOG(log_, kSeverityError, "Failed to write file %s.", path);
        result = flashloader::kFileFailed;
    } else {
        PROTOCOL_LOG(log_, kSeverityVerbose, "%s", kind.savedText);
    }
    // A close error turns a success into kFileFailed; an earlier error code is kept.
    if (::close(fd) != 0 && result == flashloader::kOk) {
        PROTOCOL_LOG(log_, kSeverityError, "Failed to write file %s.", path);
        result = flashloader::kFileFailed;
    }
    return result;
}

// Reads the single reply after an RPMB key was sent: finished gives kOk, and failed or anything
// else gives kRpmbRefused. No acknowledgement is sent, unlike in Ended.
int DeviceRecords::RpmbKeyReply() {
    unsigned char bytes[IncomingMessage::kSize];
    if (Poll("Updater: polling ImageOk.", bytes, sizeof bytes) != flashloader::kOk)
        return flashloader::kReadFailed;
    const IncomingMessage reply(bytes, sizeof bytes);
    int result;
    if (reply.Code() == FP_Finished) {
        PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Received FP_Finished.");
        PROTOCOL_LOG(log_, kSeverityInfo, "Updater: Received FP_Finished data[0]:%x.", reply.Word1());
        result = flashloader::kOk;
    } else if (reply.Code() == FP_Failed) {
        PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Received FP_Failed.");
        PROTOCOL_LOG(log_, kSeverityInfo, "Updater: Received FP_Failed data[0]:%x.", reply.Word1());
        result = flashloader::kRpmbRefused;
    } else {
        PROTOCOL_LOG(log_, kSeverityError, "Invalid ACK message received.");
        result = flashloader::kRpmbRefused;
    }
    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: -USBDownloadRpmbKey.");
    return result;
}

int DeviceRecords::MemorySize(uint64_t *size) {
    if (!size)
        return flashloader::kNullBuffer;
    int result =
        session_.Send(flashloader::kMemSizeUpload, flashloader::kDeviceDataFlags, {kMemSizeLength, 0});
    if (result != flashloader::kOk) {
        PROTOCOL_LOG(log_, kSeverityError, "WriteBuffer return failed.");
        return result;
    }
    result = flashloader::kReadFailed; // three replies without the size
    for (int tries = 0; tries < kUploadTries; ++tries) {
        unsigned char bytes[IncomingMessage::kSize];
        if (Poll("Updater: polling FP_Finished.", bytes, sizeof bytes) != flashloader::kOk)
            return flashloader::kReadFailed;
        const IncomingMessage reply(bytes, sizeof bytes);
        if (!Ended(reply.Code(), result))
            continue;
        // The size is built from two words, low word first: Word2 0 and Word3 1 give 0x100000000.
        if (reply.Code() == FP_Finished) {
            PROTOCOL_LOG(log_, kSeverityInfo, "0x%x", reply.Word1());
            PROTOCOL_LOG(log_, kSeverityInfo, "0x%x", reply.Word2());
            PROTOCOL_LOG(log_, kSeverityInfo, "0x%x", reply.Word3());
            *size = uint64_t{reply.Word2()} | uint64_t{reply.Word3()} << 32;
        }
        // A failed reply also stops the loop, with kRefused, and leaves *size unchanged.
        break;
    }
    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: -USBUploadMemSize.");
    return result;
}

int DeviceRecords::Poll(const char *text, unsigned char *bytes, unsigned length) {
    PROTOCOL_LOG(log_, kSeverityVerbose, "%s", text);
    if (session_.ReadReply(bytes, length) != flashloader::kOk) {
        PROTOCOL_LOG(log_, kSeverityError, "Read com port failed.");
        return flashloader::kReadFailed;
    }
    return flashloader::kOk;
}

// Only finished and failed end a wait. After finished the result is the acknowledgement's send
// status; after failed the acknowledgement's status is ignored and kRefused is set.
bool DeviceRecords::Ended(uint8_t code, int &result) {
    if (code == FP_Finished) {
        PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Received FP_Finished.");
        result = session_.SendAck(flashloader::kFinishedAck);
        return true;
    }
    if (code == FP_Failed) {
        PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Received FP_Failed.");
        session_.SendAck(flashloader::kFinishedAck);
        result = flashloader::kRefused;
        return true;
    }
    PROTOCOL_LOG(log_, kSeverityError, "Invalid ACK message received.");
    return false;
}

} // namespace kestrant
