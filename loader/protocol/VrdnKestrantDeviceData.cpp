// The phone's small per-device records (IMEI, key box, ckdata, device info),
// the RPMB key command and the memory-size query. Record bytes are secrets:
// they are never logged, only their kind, length and sum.

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Link.h"
#include "ReplyCode.h"
#include "Timing.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/IncomingMessage.h"
#include "kestrant/VrdnKestrant.h"
#include "vrdn/platform/file.h"

namespace {
constexpr uint32_t kImeiLength = 15;
constexpr uint32_t kKeyBoxLength = 16;
constexpr uint32_t kCkdataLength = 2400;
constexpr uint32_t kDevInfoLength = 4096;
constexpr uint32_t kMemSizeLength = 12;
constexpr unsigned kUploadHead = 4;
constexpr int kUploadTries = 3;
constexpr uint32_t kCommandPauseMs = 10;
constexpr mode_t kRecordFileMode = 0600;

uint32_t ImeiLength(bool twoImeis) { return twoImeis ? 2 * kImeiLength : kImeiLength; }

// Record files hold secrets: only the owner may read them, also when the file
// was there before.
int OpenRecordFile(const char *path) {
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

int VrdnKestrant::USBDownloadDCBuffer(uint16_t id, const unsigned char *data, uint32_t length) {
    if (!data)
        return kNullBuffer;
    const uint32_t sum = kestrant::Sum8(data, length);
    KESTRANT_LOG(kSeverityVerbose, "Updater: get checksum = 0x%x.", sum);
    int result = SendMessage(id, kDeviceDataFlags, {length, sum});
    if (result != kOk)
        return result;
    while (true) {
        KESTRANT_LOG(kSeverityVerbose, "Updater: polling ImageOk.");
        unsigned char bytes[IncomingMessage::kSize];
        if (ReadReply(bytes, sizeof bytes) != kOk) {
            KESTRANT_LOG(kSeverityError, "Read com port failed.");
            return kReadFailed;
        }
        const IncomingMessage reply(bytes, sizeof bytes);
        if (reply.Code() == kestrant::FP_ImageOK) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: FP_ImageOK received.");
            result = PortLink().WriteAll(data, length);
            if (result != kOk) {
                KESTRANT_LOG(kSeverityError, "WriteBuffer return failed.");
                return result;
            }
            continue;
        }
        if (reply.Code() == kestrant::FP_Finished) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Finished.");
            result = SendAck(kFinishedAck);
            break;
        }
        if (reply.Code() == kestrant::FP_Failed) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Failed.");
            SendAck(kFinishedAck);
            result = kRefused;
            break;
        }
        KESTRANT_LOG(kSeverityError, "Invalid ACK message received.");
    }
    KESTRANT_LOG(kSeverityVerbose, "Updater: -USBDownloadDCBuffer.");
    return result;
}

int VrdnKestrant::USBUploadDCBuffer(uint16_t id, unsigned char *buffer, uint32_t length) {
    if (!buffer)
        return kNullBuffer;
    int result = SendMessage(id, kDeviceDataFlags, {length, 0});
    if (result != kOk) {
        KESTRANT_LOG(kSeverityError, "WriteBuffer return failed.");
        return result;
    }
    std::vector<unsigned char> reply(kUploadHead + length);
    for (int tries = 0; tries < kUploadTries; ++tries) {
        KESTRANT_LOG(kSeverityVerbose, "Updater: polling FP_Finished.");
        if (ReadReply(reply.data(), static_cast<unsigned>(reply.size())) != kOk) {
            KESTRANT_LOG(kSeverityError, "Read com port failed.");
            return kReadFailed;
        }
        if (reply[0] == kestrant::FP_Finished) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Finished.");
            result = SendAck(kFinishedAck);
            std::memcpy(buffer, reply.data() + kUploadHead, length);
            buffer[length] = 0;
            KESTRANT_LOG(kSeverityVerbose, "Get devinfo from the phone:");
            KESTRANT_LOG(kSeverityVerbose, "record 0x%x: %u bytes, sum 0x%x", id, length,
                         kestrant::Sum8(buffer, length));
            return result;
        }
        if (reply[0] == kestrant::FP_Failed) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Failed.");
            SendAck(kFinishedAck);
            return kRefused;
        }
        KESTRANT_LOG(kSeverityError, "Invalid ACK message received.");
    }
    // Three replies without data leave the buffer unfilled.
    return kReadFailed;
}

int VrdnKestrant::DownloadRecordFile(uint16_t id, const char *path, uint32_t length, const char *wrongText) {
    if (!path) {
        KESTRANT_LOG(kSeverityError, "Invalid parameter.");
        return kRefused;
    }
    kestrant::FilePtr file = kestrant::OpenForRead(path);
    if (!file) {
        KESTRANT_LOG(kSeverityError, "Failed to open file %s for read.", path);
        return kBadImage;
    }
    std::vector<unsigned char> data(length);
    const size_t got = std::fread(data.data(), 1, length, file.get());
    file.reset();
    if (id == kDevInfoDownload) {
        if (got == 0) {
            KESTRANT_LOG(kSeverityError, "No devinfo data in the file. (0x%x).", 0u);
            return kRefused;
        }
    } else if (got != length) {
        KESTRANT_LOG(kSeverityError, "%s (0x%x).", wrongText, static_cast<unsigned>(got));
        return kRefused;
    }
    return USBDownloadDCBuffer(id, data.data(), static_cast<uint32_t>(got));
}

int VrdnKestrant::UploadRecordFile(uint16_t id, const char *path, uint32_t length, const char *okText) {
    if (!path) {
        std::fputs("Error, Invalid parameter.", stdout);
        std::fflush(stdout);
        return kRefused;
    }
    const int fd = OpenRecordFile(path);
    if (fd < 0) {
        KESTRANT_LOG(kSeverityError, "Failed to open file %s for write.", path);
        return kFileFailed;
    }
    std::vector<unsigned char> buffer(length + 1, 0);
    int result = USBUploadDCBuffer(id, buffer.data(), length);
    if (result != kOk) {
        KESTRANT_LOG(kSeverityError, "Failed to read devinfo.");
    } else if (!vrdn::platform::WriteAll(fd, buffer.data(), length)) {
        KESTRANT_LOG(kSeverityError, "Failed to write file %s.", path);
        result = kFileFailed;
    } else {
        KESTRANT_LOG(kSeverityVerbose, "%s", okText);
    }
    if (::close(fd) != 0 && result == kOk) {
        KESTRANT_LOG(kSeverityError, "Failed to write file %s.", path);
        result = kFileFailed;
    }
    return result;
}

int VrdnKestrant::USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) {
    return USBDownloadDCBuffer(kImeiDownload, buffer, ImeiLength(twoImeis));
}

int VrdnKestrant::USBDownloadIMEIData(bool twoImeis, const char *path) {
    return DownloadRecordFile(kImeiDownload, path, ImeiLength(twoImeis), "wrong IMEI in the file.");
}

int VrdnKestrant::USBUploadIMEIData(unsigned char *buffer, bool twoImeis) {
    return USBUploadDCBuffer(kImeiUpload, buffer, ImeiLength(twoImeis));
}

int VrdnKestrant::USBUploadIMEIData(bool twoImeis, const char *path) {
    return UploadRecordFile(kImeiUpload, path, ImeiLength(twoImeis), "Updater: -USBUploadIMEIData OK.");
}

int VrdnKestrant::USBDownloadKeyBox(const unsigned char *buffer, int /*ignored*/) {
    return USBDownloadDCBuffer(kKeyBoxDownload, buffer, kKeyBoxLength);
}

int VrdnKestrant::USBDownloadKeyBox(const char *path) {
    return DownloadRecordFile(kKeyBoxDownload, path, kKeyBoxLength, "wrong OEM_key data in the file.");
}

int VrdnKestrant::USBUploadKeyBox(unsigned char *buffer, int /*ignored*/) {
    return USBUploadDCBuffer(kKeyBoxUpload, buffer, kKeyBoxLength);
}

int VrdnKestrant::USBUploadKeyBox(const char *path) {
    return UploadRecordFile(kKeyBoxUpload, path, kKeyBoxLength, "Updater: -USBUploadKeyBox OK.");
}

int VrdnKestrant::USBDownloadCkdata(const unsigned char *buffer, int /*ignored*/) {
    return USBDownloadDCBuffer(kCkdataDownload, buffer, kCkdataLength);
}

int VrdnKestrant::USBDownloadCkdata(const char *path) {
    return DownloadRecordFile(kCkdataDownload, path, kCkdataLength, "wrong ckdata in the file.");
}

int VrdnKestrant::USBUploadCkdata(unsigned char *buffer, int /*ignored*/) {
    return USBUploadDCBuffer(kCkdataUpload, buffer, kCkdataLength);
}

int VrdnKestrant::USBUploadCkdata(const char *path) {
    return UploadRecordFile(kCkdataUpload, path, kCkdataLength, "Updater: -USBUploadckdata OK.");
}

int VrdnKestrant::USBDownloadDevInfo(const unsigned char *buffer, int /*ignored*/) {
    return USBDownloadDCBuffer(kDevInfoDownload, buffer, kDevInfoLength);
}

int VrdnKestrant::USBDownloadDevInfo(const char *path) {
    return DownloadRecordFile(kDevInfoDownload, path, kDevInfoLength, nullptr);
}

int VrdnKestrant::USBUploadDevInfo(unsigned char *buffer, int /*ignored*/) {
    return USBUploadDCBuffer(kDevInfoUpload, buffer, kDevInfoLength);
}

int VrdnKestrant::USBUploadDevInfo(const char *path) {
    return UploadRecordFile(kDevInfoUpload, path, kDevInfoLength, "Updater: -USBUploadDevinfo OK.");
}

int VrdnKestrant::USBDownloadRpmbKey() {
    if (!m_pPort) {
        KESTRANT_LOG(kSeverityError, "Error: Open port failed.");
        return kNoPort;
    }
    const int written = SendCommand(kRpmbKeyReq);
    kestrant::Pause(kCommandPauseMs);
    if (written != kOk)
        return written;
    KESTRANT_LOG(kSeverityVerbose, "Updater: polling ImageOk.");
    unsigned char bytes[IncomingMessage::kSize];
    if (ReadReply(bytes, sizeof bytes) != kOk) {
        KESTRANT_LOG(kSeverityError, "Read com port failed.");
        return kReadFailed;
    }
    const IncomingMessage reply(bytes, sizeof bytes);
    int result;
    if (reply.Code() == kestrant::FP_Finished) {
        KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Finished.");
        KESTRANT_LOG(kSeverityInfo, "Updater: Received FP_Finished data[0]:%x.", reply.Word1());
        result = kOk;
    } else if (reply.Code() == kestrant::FP_Failed) {
        KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Failed.");
        KESTRANT_LOG(kSeverityInfo, "Updater: Received FP_Failed data[0]:%x.", reply.Word1());
        result = kRpmbRefused;
    } else {
        KESTRANT_LOG(kSeverityError, "Invalid ACK message received.");
        result = kRpmbRefused;
    }
    KESTRANT_LOG(kSeverityVerbose, "Updater: -USBDownloadRpmbKey.");
    return result;
}

int VrdnKestrant::USBUploadMemSize(uint64_t *size) {
    if (!size)
        return kNullBuffer;
    int result = SendMessage(kMemSizeUpload, kDeviceDataFlags, {kMemSizeLength, 0});
    if (result != kOk) {
        KESTRANT_LOG(kSeverityError, "WriteBuffer return failed.");
        return result;
    }
    result = kReadFailed; // three replies without the size
    for (int tries = 0; tries < kUploadTries; ++tries) {
        KESTRANT_LOG(kSeverityVerbose, "Updater: polling FP_Finished.");
        unsigned char bytes[IncomingMessage::kSize];
        if (ReadReply(bytes, sizeof bytes) != kOk) {
            KESTRANT_LOG(kSeverityError, "Read com port failed.");
            return kReadFailed;
        }
        const IncomingMessage reply(bytes, sizeof bytes);
        if (reply.Code() == kestrant::FP_Finished) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Finished.");
            result = SendAck(kFinishedAck);
            KESTRANT_LOG(kSeverityInfo, "0x%x", reply.Word1());
            KESTRANT_LOG(kSeverityInfo, "0x%x", reply.Word2());
            KESTRANT_LOG(kSeverityInfo, "0x%x", reply.Word3());
            *size = uint64_t{reply.Word2()} | uint64_t{reply.Word3()} << 32;
            break;
        }
        if (reply.Code() == kestrant::FP_Failed) {
            KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Failed.");
            SendAck(kFinishedAck);
            result = kRefused;
            break;
        }
        KESTRANT_LOG(kSeverityError, "Invalid ACK message received.");
    }
    KESTRANT_LOG(kSeverityVerbose, "Updater: -USBUploadMemSize.");
    return result;
}
