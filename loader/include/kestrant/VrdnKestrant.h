#pragma once
// The loader of the maker's flash-loader message protocol, spoken once the
// boot-ROM stage has loaded the flash loader into the phone.

#include <cstdint>
#include <vector>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"

class KESTRANT_API VrdnKestrant : public LoaderBase {
public:
    static constexpr int kNotYetOffered = -1;
    static constexpr size_t kMaxRuns = 200;
    static constexpr size_t kMaxPiecesPerRun = 2000;

    // A range of the image file, end exclusive.
    struct SparsePiece {
        uint64_t start = 0;
        uint64_t end = 0;
    };
    // One run of a sparse image: where it goes and the file ranges it is made of.
    struct SparseRun {
        uint64_t address = 0;
        uint32_t length = 0;
        std::vector<SparsePiece> pieces;
    };

    VrdnKestrant(const Port::PortSetting &setting, ILogger *logger);
    ~VrdnKestrant() override;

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

    // Behind the loader interface's operations.
    virtual int USBUploadMemSize(uint64_t *size);

    // Set by the loader manager right after construction.
    void SetReadBackChunkSize(uint32_t bytes) { m_dwReadBackChunkSize = bytes; }
    void SetLargestSectorSize(uint32_t bytes) { m_dwLargestSectorSize = bytes; }
    void SetEraseUnit(uint32_t bytes) { m_dwEraseUnit = bytes; }
    uint32_t GetReadBackChunkSize() const { return m_dwReadBackChunkSize; }
    uint32_t GetLargestSectorSize() const { return m_dwLargestSectorSize; }
    uint32_t GetEraseUnit() const { return m_dwEraseUnit; }

protected:
    uint32_t m_dwSparseRawTotal = 0;
    std::vector<SparseRun> m_Runs;
    int64_t m_ReadPosition = 0;
    uint32_t m_dwEraseUnit = 0;
    uint32_t m_dwReadBackChunkSize = 0;
    uint32_t m_dwLargestSectorSize = 0;
};
