// The device-record operations (IMEI, key box, ckdata, device info) forward to
// the record transfer, as do the RPMB key command and the memory-size query.

#include "DeviceRecords.h"
#include "FlashLoaderCodes.h"
#include "MessageSession.h"
#include "kestrant/VrdnKestrant.h"

namespace {
using kestrant::DeviceRecords;
using kestrant::flashloader::kDevInfoDownload;
using kestrant::flashloader::kOk;
using kestrant::flashloader::kRpmbKeyReq;

// Length of the IMEI record as a whole: one kImei.length, or twice that when the phone holds two
// IMEIs. For a record length L, twoImeis gives 2L.
uint32_t ImeiLength(bool twoImeis) {
    return twoImeis ? 2 * DeviceRecords::kImei.length : DeviceRecords::kImei.length;
}
} // namespace

// Each call takes a fresh MessageSession from Session() and runs one record transfer on it. The id
// selects the record and length is forwarded unchanged, so the buffer must hold at least length
// bytes.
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
    // The Kind carries the download id, a zero upload id and the given length. The wrong-text is
    // kept for every id except the device-info download, which gets null; the last field, the
    // upload's ok-text, is always null here.
    const DeviceRecords::Kind kind{id, 0, length, id == kDevInfoDownload ? nullptr : wrongText, nullptr};
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).DownloadFile(kind, path, length);
}

int VrdnKestrant::UploadRecordFile(uint16_t id, const char *path, uint32_t length, const char *okText) {
    // Mirror of the download form: the upload id is set and the download id is zero. Only the
    // ok-text is carried.
    const DeviceRecords::Kind kind{0, id, length, nullptr, okText};
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).UploadFile(kind, path, length);
}

int VrdnKestrant::USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) {
    // The buffer form goes through USBDownloadDCBuffer with the IMEI download id, so the buffer
    // must hold ImeiLength(twoImeis) bytes.
    return USBDownloadDCBuffer(DeviceRecords::kImei.downloadId, buffer, ImeiLength(twoImeis));
}

int VrdnKestrant::USBDownloadIMEIData(bool twoImeis, const char *path) {
    kestrant::MessageSession session = Session();
    // The file form passes kImei itself as the kind, but takes the byte count from ImeiLength
    // rather than kImei.length, so two IMEIs double the transfer.
    return DeviceRecords(session).DownloadFile(DeviceRecords::kImei, path, ImeiLength(twoImeis));
}

// Fills the buffer from the phone; it must have room for ImeiLength(twoImeis) bytes.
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

// Each expansion defines four members whose byte count is fixed by kind.length. The int parameter
// of the buffer forms has no effect.
KESTRANT_RECORD_OPERATIONS(KeyBox, DeviceRecords::kKeyBox)
KESTRANT_RECORD_OPERATIONS(Ckdata, DeviceRecords::kCkdata)
KESTRANT_RECORD_OPERATIONS(DevInfo, DeviceRecords::kDevInfo)

int VrdnKestrant::USBDownloadRpmbKey() {
    // The key request goes out as a plain port command first; without a port this returns kNoPort.
    // Any result other than kOk is returned as is, and the reply is read on a new session only
    // after a successful send.
    const int written = SendPortCommand(kRpmbKeyReq);
    if (written != kOk)
        return written;
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).RpmbKeyReply();
}

int VrdnKestrant::USBUploadMemSize(uint64_t *size) {
    // The value is written through size by the record transfer; the caller keeps ownership of that
    // variable.
    kestrant::MessageSession session = Session();
    return DeviceRecords(session).MemorySize(size);
}
