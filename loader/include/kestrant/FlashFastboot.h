#pragma once
// The fastboot loader, spoken once the phone runs U-boot.

#include <cstdint>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"

class KESTRANT_API FlashFastboot : public LoaderBase {
public:
    static constexpr int kNotYetOffered = -1;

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
    // Position in the image file being downloaded.
    int64_t m_ReadPosition = 0;
};
