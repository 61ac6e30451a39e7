#pragma once
// The fastboot loader, spoken once the phone runs U-boot: "download:" and
// "flash:" write partitions, "oem wipe" and "reboot" are plain commands, and
// IMEI, ckdata and the RPMB key are stored as partitions. What fastboot
// cannot do is logged and reported as done.

#include <cstdint>
#include <cstdio>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"

class KESTRANT_API FlashFastboot : public LoaderBase {
public:
    static constexpr int kOk = 0;
    static constexpr int kWriteFailed = 2;
    static constexpr int kReadFailed = 3;
    static constexpr int kUnexpected = 4;
    static constexpr int kFileFailed = 5;

    static constexpr uint32_t kPieceSize = 0x84000;
    static constexpr size_t kLongestName = 93; // "flash:" and the name fit 99 characters
    static constexpr uint32_t kImeiLength = 15;
    static constexpr uint32_t kCkdataLength = 2400;

    FlashFastboot(const Port::PortSetting &setting, ILogger *logger);
    ~FlashFastboot() override;

    int FlashBuffer(unsigned char *buffer, const Descriptor &descriptor, uint64_t length, int kind) override;
    int Flash(const Descriptor &descriptor, int imageKind, uint64_t size) override;
    int CleanFlash(const Descriptor &descriptor) override;
    int CleanWholeFlash() override;
    int CaptureDescriptor(unsigned char *buffer, const Descriptor &descriptor, uint32_t length) override;
    int Capture(const Descriptor &descriptor, uint64_t length, int ignored) override;
    int USBTargetReset() override;
    int USBTargetAutoClose() override;
    int USBDirCmd(const char *command) override;
    int USBDownloadRpmbKey() override;
    int USBUploadIMEIData(unsigned char *buffer, bool twoImeis) override;
    int USBUploadIMEIData(bool twoImeis, const char *path) override;
    int USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) override;
    int USBDownloadIMEIData(bool twoImeis, const char *path) override;
    int USBDownloadKeyBox(const unsigned char *buffer, int ignored) override;
    int USBDownloadKeyBox(const char *path) override;
    int USBUploadKeyBox(unsigned char *buffer, int ignored) override;
    int USBUploadKeyBox(const char *path) override;
    int USBDownloadCkdata(const unsigned char *buffer, int ignored) override;
    int USBDownloadCkdata(const char *path) override;
    int USBUploadCkdata(unsigned char *buffer, int ignored) override;
    int USBUploadCkdata(const char *path) override;
    int USBDownloadDevInfo(const unsigned char *buffer, int ignored) override;
    int USBDownloadDevInfo(const char *path) override;
    int USBUploadDevInfo(unsigned char *buffer, int ignored) override;
    int USBUploadDevInfo(const char *path) override;

protected:
    // One text command and its 4-byte answer.
    int Command(const char *text, const char *writeFailed, const char *readFailed);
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
};
