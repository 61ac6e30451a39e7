// The device-record operations (IMEI, key box, ckdata, device info) forward to
// the record transfer; the RPMB key command and the memory-size query.

#include "DeviceRecords.h"
#include "MessageSession.h"
#include "ReplyCode.h"
#include "Timing.h"
#include "VrdnKestrantLog.h"
#include "kestrant/IncomingMessage.h"
#include "kestrant/VrdnKestrant.h"

namespace {
using kestrant::DeviceRecords;
constexpr uint32_t kMemSizeLength = 12;
constexpr int kUploadTries = 3;
constexpr uint32_t kCommandPauseMs = 10;

uint32_t ImeiLength(bool twoImeis) {
    return twoImeis ? 2 * DeviceRecords::kImei.length : DeviceRecords::kImei.length;
}
} // namespace

int VrdnKestrant::USBDownloadDCBuffer(uint16_t id, const unsigned char *data, uint32_t length) {
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).Download(id, data, length);
}

int VrdnKestrant::USBUploadDCBuffer(uint16_t id, unsigned char *buffer, uint32_t length) {
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).Upload(id, buffer, length);
}

// The exported file forms take the record's kind by its download or upload id.
int VrdnKestrant::DownloadRecordFile(uint16_t id, const char *path, uint32_t length, const char *wrongText) {
    const DeviceRecords::Kind kind{id, 0, length, id == kDevInfoDownload ? nullptr : wrongText, nullptr};
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).DownloadFile(kind, path, length);
}

int VrdnKestrant::UploadRecordFile(uint16_t id, const char *path, uint32_t length, const char *okText) {
    const DeviceRecords::Kind kind{0, id, length, nullptr, okText};
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).UploadFile(kind, path, length);
}

int VrdnKestrant::USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) {
    return USBDownloadDCBuffer(DeviceRecords::kImei.downloadId, buffer, ImeiLength(twoImeis));
}

int VrdnKestrant::USBDownloadIMEIData(bool twoImeis, const char *path) {
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).DownloadFile(DeviceRecords::kImei, path, ImeiLength(twoImeis));
}

int VrdnKestrant::USBUploadIMEIData(unsigned char *buffer, bool twoImeis) {
    return USBUploadDCBuffer(DeviceRecords::kImei.uploadId, buffer, ImeiLength(twoImeis));
}

int VrdnKestrant::USBUploadIMEIData(bool twoImeis, const char *path) {
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).UploadFile(DeviceRecords::kImei, path, ImeiLength(twoImeis));
}

// Key box, ckdata and device info differ only in their kind: the four forms
// of each, from a buffer and from a file, are made alike.
#define KESTRANT_RECORD_OPERATIONS(Name, kind)                                                               \
    int VrdnKestrant::USBDownload##Name(const unsigned char *buffer, int /*ignored*/) {                      \
        return USBDownloadDCBuffer(kind.downloadId, buffer, kind.length);                                    \
    }                                                                                                        \
    int VrdnKestrant::USBDownload##Name(const char *path) {                                                  \
        kestrant::MessageSession session = Session();                                                        \
        return DeviceRecords(session).DownloadFile(kind, path, kind.length);                                 \
    }                                                                                                        \
    int VrdnKestrant::USBUpload##Name(unsigned char *buffer, int /*ignored*/) {                              \
        return USBUploadDCBuffer(kind.uploadId, buffer, kind.length);                                        \
    }                                                                                                        \
    int VrdnKestrant::USBUpload##Name(const char *path) {                                                    \
        kestrant::MessageSession session = Session();                                                        \
        return DeviceRecords(session).UploadFile(kind, path, kind.length);                                   \
    }

KESTRANT_RECORD_OPERATIONS(KeyBox, DeviceRecords::kKeyBox)
KESTRANT_RECORD_OPERATIONS(Ckdata, DeviceRecords::kCkdata)
KESTRANT_RECORD_OPERATIONS(DevInfo, DeviceRecords::kDevInfo)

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
