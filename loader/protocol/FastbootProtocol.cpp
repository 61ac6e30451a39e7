/*
 * Speaks fastboot over a Link. A text command is written without a terminator, and the answer is
 * read at a fixed length of four or twelve bytes and compared with the expected start. A download
 * is announced as "download:" with the size in eight hex digits and must be answered by "DATA"
 * with the same digits. The data then goes out through PieceSender, and the exchange ends with
 * "OKAY" for a file or "OKAY" plus the size for a buffer. No state is kept between calls.
 */
#include "FastbootProtocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "PieceSender.h"
#include "VrdnKestrantSupport.h"

#define FASTBOOT_LOG(severity, ...) PROTOCOL_LOG(callbacks_.log, severity, __VA_ARGS__)

namespace kestrant {

namespace {
constexpr uint64_t kLargestDownload = 0xFFFFFFFF;
constexpr size_t kShortReply = 4;
constexpr size_t kLongReply = 12;
constexpr const char *kOkay = "OKAY";
constexpr const char *kDownloadWriteFailed = "DownloadCmd:Failed to WriteBuffer.";
constexpr const char *kDownloadReadFailed = "DownloadCmd:Failed to ReadBuffer.";

const uint8_t *Bytes(const char *text) { return reinterpret_cast<const uint8_t *>(text); }
} // namespace

int FastbootProtocol::Exchange(const char *text, const char *writeFailed, const char *readFailed) {
    if (link_.WriteAll(Bytes(text), std::strlen(text)) != Link::kOk) {
        FASTBOOT_LOG(kSeverityError, "%s", writeFailed);
        return kWriteFailed;
    }
    return Answer(kShortReply, kOkay, readFailed);
}

int FastbootProtocol::Answer(size_t length, const char *expected, const char *readFailed) {
    uint8_t reply[kLongReply] = {};
    if (link_.ReadExact(reply, length) != Link::kOk) {
        FASTBOOT_LOG(kSeverityError, "%s", readFailed);
        return kReadFailed;
    }
    // Only the first strlen(expected) bytes count; any other answer gives kUnexpected and is not
    // logged.
    return std::memcmp(reply, expected, std::strlen(expected)) == 0 ? kOk : kUnexpected;
}

int FastbootProtocol::Command(const char *text) {
    if (!text)
        return kUnexpected;
    return Exchange(text, "USBDirCmd:Failed to WriteBuffer.", "USBDirCmd:Failed to ReadBuffer.");
}

int FastbootProtocol::Oem(const char *command) {
    if (!command)
        return kUnexpected;
    // The temporary string lives until Command returns, so its c_str stays valid through the
    // write.
    return Command((std::string("oem ") + command).c_str());
}

int FastbootProtocol::Flash(const char *name) {
    // The command text is bounded: a longer name is refused, never cut.
    if (!name || std::strlen(name) > kLongestName) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Partition name too long.");
        return kUnexpected;
    }
    const std::string text = std::string("flash:") + name;
    return Exchange(text.c_str(), kDownloadWriteFailed, kDownloadReadFailed);
}

int FastbootProtocol::AnnounceDownload(uint32_t size) {
    char text[32];
    // A size of 0x1234 goes out as "download:00001234", and the phone must answer "DATA00001234"
    // in twelve bytes; 32 bytes hold either text.
    std::snprintf(text, sizeof text, "download:%08x", static_cast<unsigned>(size));
    if (link_.WriteAll(Bytes(text), std::strlen(text)) != Link::kOk) {
        FASTBOOT_LOG(kSeverityError, "%s", kDownloadWriteFailed);
        return kWriteFailed;
    }
    std::snprintf(text, sizeof text, "DATA%08x", static_cast<unsigned>(size));
    return Answer(kLongReply, text, kDownloadReadFailed);
}

int FastbootProtocol::Download(const char *path) {
    FilePtr file = OpenForRead(path);
    if (!file) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to open file %s for read.", path ? path : "");
        return kFileFailed;
    }
    const uint64_t size = FileLength(file.get());
    // The size goes out as eight hexadecimal digits.
    if (size > kLargestDownload) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:File %s is too large.", path);
        return kUnexpected;
    }
    const int announced = AnnounceDownload(static_cast<uint32_t>(size));
    if (announced != kOk)
        return announced;
    const PieceSender sender(link_, callbacks_, kPieceSize);
    std::unique_ptr<unsigned char[]> piece;
    uint64_t position = 0;
    for (uint64_t sent = 0; sent < size;) {
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kPieceSize, size - sent));
        // The piece buffer is allocated at the first piece and then reused. An empty file
        // allocates nothing: it only announces a size of 0 before the final "OKAY".
        if (!piece && !(piece = AllocateBuffer(kPieceSize))) {
            FASTBOOT_LOG(kSeverityError, "Error, failed to allocate memory.");
            return kFileFailed;
        }
        if (!ReadPieceAt(file.get(), position, piece.get(), length, callbacks_.log, kSeverityError)) {
            FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to GetSector.");
            return kFileFailed;
        }
        if (sender.Send(piece.get(), length) != Link::kOk) {
            FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to SendSector.");
            return kWriteFailed;
        }
        sent += length;
    }
    // A file download ends with a four-byte "OKAY", while the buffer form below waits for twelve
    // bytes that include the size.
    return Answer(kShortReply, kOkay, kDownloadReadFailed);
}

int FastbootProtocol::Download(const unsigned char *buffer, uint64_t length) {
    // A null buffer is accepted only with length 0, which announces an empty download.
    if (length > kLargestDownload || (!buffer && length > 0)) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Invalid buffer.");
        return kUnexpected;
    }
    const int announced = AnnounceDownload(static_cast<uint32_t>(length));
    if (announced != kOk)
        return announced;
    if (PieceSender(link_, callbacks_, kPieceSize).Send(buffer, length) != Link::kOk) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to SendSector.");
        return kWriteFailed;
    }
    char text[32];
    std::snprintf(text, sizeof text, "OKAY%08x", static_cast<unsigned>(length));
    return Answer(kLongReply, text, kDownloadReadFailed);
}

} // namespace kestrant
