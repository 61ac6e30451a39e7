#include "kestrant/FlashFastboot.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Link.h"
#include "PieceSender.h"
#include "ProtocolCallbacks.h"
#include "VrdnKestrantSupport.h"

#define FASTBOOT_LOG(severity, ...) PROTOCOL_LOG(m_pCallbacks->log, severity, __VA_ARGS__)

namespace {
constexpr uint64_t kLargestDownload = 0xFFFFFFFF;
constexpr size_t kShortReply = 4;
constexpr size_t kLongReply = 12;
constexpr const char *kOkay = "OKAY";

bool Matches(const unsigned char *reply, const char *expected) {
    return std::memcmp(reply, expected, std::strlen(expected)) == 0;
}
} // namespace

FlashFastboot::FlashFastboot(const Port::PortSetting &setting, ILogger *logger)
    : LoaderBase(setting, logger), m_pCallbacks(std::make_unique<kestrant::ProtocolCallbacks>(
                                       Callbacks("FlashFastboot", "FlashFastBoot"))) {
    bool exception = false;
    if (!AcquirePort(exception)) {
        FASTBOOT_LOG(kSeverityFatal,
                     exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

FlashFastboot::~FlashFastboot() = default;

int FlashFastboot::Command(const char *text, const char *writeFailed, const char *readFailed) {
    if (WriteBuffer(reinterpret_cast<const unsigned char *>(text),
                    static_cast<unsigned>(std::strlen(text))) != 0) {
        FASTBOOT_LOG(kSeverityError, "%s", writeFailed);
        return kWriteFailed;
    }
    return Answer(kShortReply, kOkay, readFailed);
}

int FlashFastboot::Answer(unsigned length, const char *expected, const char *readFailed) {
    unsigned char reply[kLongReply] = {};
    if (ReadBuffer(reply, length) != 0) {
        FASTBOOT_LOG(kSeverityError, "%s", readFailed);
        return kReadFailed;
    }
    return Matches(reply, expected) ? kOk : kUnexpected;
}

int FlashFastboot::USBDirCmd(const char *command) {
    if (!command)
        return kUnexpected;
    return Command(command, "USBDirCmd:Failed to WriteBuffer.", "USBDirCmd:Failed to ReadBuffer.");
}

int FlashFastboot::FlashCmd(const char *name) {
    // The command text is bounded: a longer name is refused, never cut.
    if (!name || std::strlen(name) > kLongestName) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Partition name too long.");
        return kUnexpected;
    }
    const std::string text = std::string("flash:") + name;
    return Command(text.c_str(), "DownloadCmd:Failed to WriteBuffer.", "DownloadCmd:Failed to ReadBuffer.");
}

int FlashFastboot::SendData(const unsigned char *data, uint64_t length) {
    return kestrant::PieceSender(PortLink(), *m_pCallbacks, kPieceSize).Send(data, length);
}

bool FlashFastboot::ReadPiece(std::FILE *file, unsigned char *buffer, uint32_t size) {
    return kestrant::ReadPieceAt(file, m_ReadPosition, buffer, size, m_pCallbacks->log,
                                 kestrant::kSeverityError);
}

int FlashFastboot::AnnounceDownload(uint32_t size) {
    char text[32];
    std::snprintf(text, sizeof text, "download:%08x", static_cast<unsigned>(size));
    if (WriteBuffer(reinterpret_cast<const unsigned char *>(text),
                    static_cast<unsigned>(std::strlen(text))) != 0) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to WriteBuffer.");
        return kWriteFailed;
    }
    std::snprintf(text, sizeof text, "DATA%08x", static_cast<unsigned>(size));
    return Answer(kLongReply, text, "DownloadCmd:Failed to ReadBuffer.");
}

int FlashFastboot::DownloadFile(const char *path) {
    kestrant::FilePtr file = kestrant::OpenForRead(path);
    if (!file) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to open file %s for read.", path ? path : "");
        return kFileFailed;
    }
    const uint64_t size = kestrant::FileLength(file.get());
    m_ReadPosition = 0;
    // The size goes out as eight hexadecimal digits.
    if (size > kLargestDownload) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:File %s is too large.", path);
        return kUnexpected;
    }
    const int announced = AnnounceDownload(static_cast<uint32_t>(size));
    if (announced != kOk)
        return announced;
    std::unique_ptr<unsigned char[]> piece;
    for (uint64_t sent = 0; sent < size;) {
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kPieceSize, size - sent));
        if (!piece && !(piece = kestrant::AllocateBuffer(kPieceSize))) {
            FASTBOOT_LOG(kSeverityError, "Error, failed to allocate memory.");
            return kFileFailed;
        }
        if (!ReadPiece(file.get(), piece.get(), length)) {
            FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to GetSector.");
            return kFileFailed;
        }
        if (SendData(piece.get(), length) != kOk) {
            FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to SendSector.");
            return kWriteFailed;
        }
        sent += length;
    }
    return Answer(kShortReply, kOkay, "DownloadCmd:Failed to ReadBuffer.");
}

int FlashFastboot::DownloadBufferCmd(const unsigned char *buffer, uint64_t length) {
    if (length > kLargestDownload || (!buffer && length > 0)) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Invalid buffer.");
        return kUnexpected;
    }
    const int announced = AnnounceDownload(static_cast<uint32_t>(length));
    if (announced != kOk)
        return announced;
    if (SendData(buffer, length) != kOk) {
        FASTBOOT_LOG(kSeverityError, "DownloadCmd:Failed to SendSector.");
        return kWriteFailed;
    }
    char text[32];
    std::snprintf(text, sizeof text, "OKAY%08x", static_cast<unsigned>(length));
    return Answer(kLongReply, text, "DownloadCmd:Failed to ReadBuffer.");
}

int FlashFastboot::DownloadThenFlash(int download, const char *name, const char *downloadError,
                                     const char *flashError) {
    if (download != kOk) {
        FASTBOOT_LOG(kSeverityInfo, "%s", downloadError);
        return download;
    }
    const int result = FlashCmd(name);
    if (result != kOk)
        FASTBOOT_LOG(kSeverityInfo, "%s", flashError);
    return result;
}

int FlashFastboot::NotOffered() {
    FASTBOOT_LOG(kSeverityInfo, "DO NOT supported by fastboot protocol");
    return kOk;
}

int FlashFastboot::FlashBuffer(unsigned char *buffer, const Descriptor &descriptor, uint64_t length, int) {
    return DownloadThenFlash(DownloadBufferCmd(buffer, length), descriptor.name, "Flash:DownloadCmd error",
                             "Flash:FlashCmd error");
}

int FlashFastboot::Flash(const Descriptor &descriptor, int, uint64_t) {
    return DownloadThenFlash(DownloadFile(descriptor.file), descriptor.name, "Flash:DownloadCmd error",
                             "Flash:FlashCmd error");
}

int FlashFastboot::CleanFlash(const Descriptor &) { return NotOffered(); }

int FlashFastboot::CleanWholeFlash() {
    const int result = USBDirCmd("oem wipe");
    if (result != kOk)
        FASTBOOT_LOG(kSeverityError, "Clean:USBDirCmd error");
    return result;
}

int FlashFastboot::CaptureDescriptor(unsigned char *, const Descriptor &, uint32_t) { return NotOffered(); }

int FlashFastboot::Capture(const Descriptor &, uint64_t, int) { return NotOffered(); }

int FlashFastboot::USBTargetReset() {
    const int result = USBDirCmd("reboot");
    if (result != kOk)
        FASTBOOT_LOG(kSeverityError, "USBTargetReset:USBDirCmd error");
    return result;
}

int FlashFastboot::USBTargetAutoClose() {
    FASTBOOT_LOG(kSeverityInfo, "Warning:USBTargetAutoClose() DO NOT supported by fastboot protocol");
    return kOk;
}

int FlashFastboot::USBDownloadRpmbKey() {
    const int result = FlashCmd("rpmb_key");
    if (result != kOk)
        FASTBOOT_LOG(kSeverityInfo, "Flash:FlashCmd error");
    return result;
}

int FlashFastboot::USBUploadIMEIData(unsigned char *, bool) { return NotOffered(); }

int FlashFastboot::USBUploadIMEIData(bool, const char *) { return NotOffered(); }

int FlashFastboot::USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) {
    if (!buffer)
        return kUnexpected;
    const int result =
        DownloadThenFlash(DownloadBufferCmd(buffer, kImeiLength), "imei1",
                          "USBDownloadIMEIData:DownloadCmd error", "USBDownloadIMEIData:FlashCmd error");
    if (result != kOk || !twoImeis)
        return result;
    return DownloadThenFlash(DownloadBufferCmd(buffer + kImeiLength, kImeiLength), "imei2",
                             "USBDownloadIMEIData:DownloadCmd error", "USBDownloadIMEIData:FlashCmd error");
}

int FlashFastboot::USBDownloadIMEIData(bool twoImeis, const char *path) {
    if (!path) {
        FASTBOOT_LOG(kSeverityError, "USBDownloadIMEIData:Invalid parameter.");
        return kUnexpected;
    }
    kestrant::FilePtr file = kestrant::OpenForRead(path);
    if (!file) {
        FASTBOOT_LOG(kSeverityError, "USBDownloadIMEIData:Failed to open file %s for read.", path);
        return kFileFailed;
    }
    unsigned char imei[2 * kImeiLength] = {};
    const size_t wanted = twoImeis ? 2 * kImeiLength : kImeiLength;
    const size_t got = std::fread(imei, 1, wanted, file.get());
    file.reset();
    if (got < wanted) {
        FASTBOOT_LOG(kSeverityError, "USBDownloadIMEIData:wrong IMEI in the file. (0x%x).",
                     static_cast<unsigned>(got));
        return kUnexpected;
    }
    return USBDownloadIMEIData(imei, twoImeis);
}

int FlashFastboot::USBDownloadKeyBox(const unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBDownloadKeyBox(const char *) { return NotOffered(); }

int FlashFastboot::USBUploadKeyBox(unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBUploadKeyBox(const char *) { return NotOffered(); }

int FlashFastboot::USBDownloadCkdata(const unsigned char *buffer, int) {
    if (!buffer)
        return kUnexpected;
    return DownloadThenFlash(DownloadBufferCmd(buffer, kCkdataLength), "ckdata",
                             "USBDownloadCkdata:DownloadCmd error", "USBDownloadCkdata:FlashCmd error");
}

int FlashFastboot::USBDownloadCkdata(const char *path) {
    return DownloadThenFlash(DownloadFile(path), "ckdata", "USBDownloadCkdata:DownloadCmd error",
                             "USBDownloadCkdata:FlashCmd error");
}

int FlashFastboot::USBUploadCkdata(unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBUploadCkdata(const char *) { return NotOffered(); }

int FlashFastboot::USBDownloadDevInfo(const unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBDownloadDevInfo(const char *) { return NotOffered(); }

int FlashFastboot::USBUploadDevInfo(unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBUploadDevInfo(const char *) { return NotOffered(); }
