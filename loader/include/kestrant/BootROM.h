#pragma once
// The loader of the chip's boot ROM: sends first-stage images (OTP image,
// preloader, flash driver, U-boot, the version-2 image list) one per call.
// Every protocol operation of the loader interface answers -1.

#include <atomic>
#include <cstdint>
#include <string>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"

class KESTRANT_API BootROM : public LoaderBase {
public:
    static constexpr int kNotOffered = -1;

    BootROM(const Port::PortSetting &setting, ILogger *logger);
    ~BootROM() override;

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

    // Version-1 download (results: BootRomProtocol).
    int FlashPreloaderImage(uint32_t address, const std::string &file, uint32_t flags);
    // Version-2 download.
    int FlashPreloaderImageV2(const std::string &file, uint32_t address, uint32_t flags);

    // A stop flag checked by the downloads (null: none).
    void SetStopFlag(const std::atomic<bool> *stop) { m_pStop = stop; }

private:
    const std::atomic<bool> *m_pStop = nullptr;
};
