#pragma once
// The fastboot loader, spoken once the phone runs U-boot: "download:" and
// "flash:" write partitions, "oem wipe" and "reboot" are plain commands, and
// IMEI, ckdata and the RPMB key are stored as partitions. What fastboot
// cannot do is logged and reported as done.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "kestrant/LoaderOperations.h"

class KESTRANT_API FlashFastboot : public LoaderBase {
public:
    static constexpr int kOk = 0;
    static constexpr int kUnexpected = 4;
    static constexpr int kFileFailed = 5;

    static constexpr uint32_t kPieceSize = 0x84000;
    static constexpr size_t kLongestName = 93; // "flash:" and the name fit 99 characters
    static constexpr uint32_t kImeiLength = 15;
    static constexpr uint32_t kCkdataLength = 2400;

    FlashFastboot(const Port::PortSetting &setting, ILogger *logger);
    ~FlashFastboot() override;

    KESTRANT_LOADER_OPERATIONS(KESTRANT_DECLARE_OPERATION_OVERRIDE)

protected:
    // One text command and its 4-byte answer.
    int Command(const char *text, const char *writeFailed, const char *readFailed);
    // The phone's answer of length bytes: kOk when it starts with expected.
    KESTRANT_INTERNAL int Answer(unsigned length, const char *expected, const char *readFailed);
    int FlashCmd(const char *name);
    // "download:" with the size; kOk once the phone answers DATA with the same size.
    int AnnounceDownload(uint32_t size);
    int DownloadFile(const char *path);
    int DownloadBufferCmd(const unsigned char *buffer, uint64_t length);
    int SendData(const unsigned char *data, uint64_t length);
    bool ReadPiece(std::FILE *file, unsigned char *buffer, uint32_t size);
    // A download then a flash; a failed download sends no flash command.
    int DownloadThenFlash(int download, const char *name, const char *downloadError, const char *flashError);
    int NotOffered();

private:
    std::unique_ptr<kestrant::ProtocolCallbacks> m_pCallbacks;
    // Where the next piece of the file being downloaded starts.
    uint64_t m_ReadPosition = 0;
};
