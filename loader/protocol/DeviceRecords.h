#pragma once
// The phone's small per-device records (IMEI, key box, ckdata, device info):
// sent from a buffer or a file, fetched into a buffer or a file; and the two
// small exchanges alike (the RPMB key answer, the memory size). Record bytes
// are secrets: they are never logged, only their kind, length and sum.

#include <cstdint>

#include "MessageSession.h"

namespace kestrant {

class DeviceRecords {
public:
    // What tells one record kind from another.
    struct Kind {
        uint16_t downloadId;
        uint16_t uploadId;
        uint32_t length;
        // Logged when a file holds fewer bytes; null: any non-empty file is sent.
        const char *wrongFileText;
        // Logged once a fetched record is in its file.
        const char *savedText;
    };
    static const Kind kImei;
    static const Kind kKeyBox;
    static const Kind kCkdata;
    static const Kind kDevInfo;

    explicit DeviceRecords(MessageSession &session) : session_(session), log_(session.Log()) {}

    int Download(uint16_t id, const unsigned char *data, uint32_t length);
    // The record in buffer, which holds length + 1 bytes (a terminating zero follows).
    int Upload(uint16_t id, unsigned char *buffer, uint32_t length);
    int DownloadFile(const Kind &kind, const char *path, uint32_t length);
    // The file is made readable by its owner only, also when it was there before.
    int UploadFile(const Kind &kind, const char *path, uint32_t length);

    // The phone's answer to the RPMB key command, once the command went out.
    int RpmbKeyReply();
    // The phone's memory size, in bytes.
    int MemorySize(uint64_t *size);

private:
    // A reply of length bytes after the polling line; kReadFailed logged.
    int Poll(const char *text, unsigned char *bytes, unsigned length);
    // FP_Finished (acknowledged) and FP_Failed (acknowledged, kRefused) end
    // an exchange with result set; any other reply is logged and it goes on.
    bool Ended(uint8_t code, int &result);

    MessageSession &session_;
    const ProtocolLog &log_;
};

} // namespace kestrant
