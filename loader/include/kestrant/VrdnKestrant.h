#pragma once
// The loader of the maker's flash-loader message protocol, spoken once the
// boot-ROM stage has loaded the flash loader into the phone. The operations
// build the library's protocol classes over the loader's link for each call
// and forward to them: the image download, the erase and read-back, the
// device-record transfers and the Nucleus records.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "kestrant/LoaderOperations.h"

namespace kestrant {
class MessageSession;
} // namespace kestrant

class KESTRANT_API VrdnKestrant : public LoaderBase {
public:
    VrdnKestrant(const Port::PortSetting &setting, ILogger *logger);
    ~VrdnKestrant() override;

    KESTRANT_LOADER_OPERATIONS(KESTRANT_DECLARE_OPERATION_OVERRIDE)

    // Behind the loader interface's operations.
    virtual int USBUploadMemSize(uint64_t *size);

    // Set by the loader manager right after construction; 0 takes the
    // protocol's default.
    void SetReadBackChunkSize(uint32_t bytes) { m_dwReadBackChunkSize = bytes; }
    void SetLargestSectorSize(uint32_t bytes) { m_dwLargestSectorSize = bytes; }
    void SetEraseUnit(uint32_t bytes) { m_dwEraseUnit = bytes; }
    uint32_t GetReadBackChunkSize() const { return m_dwReadBackChunkSize; }
    uint32_t GetLargestSectorSize() const { return m_dwLargestSectorSize; }
    uint32_t GetEraseUnit() const { return m_dwEraseUnit; }

protected:
    // Message layer (VrdnKestrant.cpp), forwarded to the message session.
    int SendAck(uint16_t id);
    int SendSectorEx(const unsigned char *data, uint32_t length, bool progress, uint32_t &checksum);
    // The message layer over the loader's port.
    KESTRANT_INTERNAL kestrant::MessageSession Session();

    // Image download (VrdnKestrantImage.cpp), forwarded to the image download.
    int ReadImageHeader(std::FILE *file, uint32_t &word1, uint32_t &word2, bool &wordsMissing);
    // The whole file; with kKindSparse, size bytes from where the file stands,
    // sent as kind 2.
    int ProcessUSBDownloadNUImage(std::FILE *file, uint64_t address, uint64_t size, int flags);
    // size bytes from where the file stands.
    bool GetSector(std::FILE *file, unsigned char *buffer, uint32_t size);
    // The runs of a sparse image, each in a transfer of its own.
    int ProcessUSBDownloadExt4Image(std::FILE *file, uint64_t address);
    int DownloadBuffer(const unsigned char *buffer, uint64_t address, uint64_t size, int kind);

    // Erase and read-back (VrdnKestrantErase.cpp), forwarded to the erase and read-back.
    int USBCleanFlashEx(uint64_t first, uint64_t last);
    int USBCleanFlash(uint64_t first, uint64_t last);
    int CaptureBuffer(unsigned char *buffer, uint64_t address, uint32_t length);
    void CloseOwnPort();
    // A bare command over the loader's own port, then the phone's short pause.
    KESTRANT_INTERNAL int SendPortCommand(uint8_t command);

    // Device data (VrdnKestrantDeviceData.cpp), forwarded to the record transfer.
    int USBDownloadDCBuffer(uint16_t id, const unsigned char *data, uint32_t length);
    int USBUploadDCBuffer(uint16_t id, unsigned char *buffer, uint32_t length);
    int DownloadRecordFile(uint16_t id, const char *path, uint32_t length, const char *wrongText);
    int UploadRecordFile(uint16_t id, const char *path, uint32_t length, const char *okText);

    // Nucleus records (VrdnKestrantRecords.cpp), forwarded to the Nucleus
    // record download, which reads from the given position (USBDownloadBinDataEx:
    // after the file header; the others: where the file stands).
    int ProcessUSBDownloadNUBINImage(std::FILE *file, uint32_t nucleusCount, uint32_t winMobileCount);
    int USBDownloadBinDataEx(std::FILE *file, uint32_t nucleusCount, uint64_t nucleusLength,
                             uint32_t winMobileCount, uint64_t winMobileLength);
    bool GetNUBinRecordData(unsigned char *buffer, uint64_t length, std::FILE *file, uint32_t count);

    uint32_t m_dwEraseUnit = 0;
    uint32_t m_dwReadBackChunkSize = 0;
    uint32_t m_dwLargestSectorSize = 0;

private:
    std::unique_ptr<kestrant::ProtocolCallbacks> m_pCallbacks;
};
