#pragma once
// The loader of the maker's flash-loader message protocol, spoken once the
// boot-ROM stage has loaded the flash loader into the phone. The operations
// forward to the library's own pieces: the message session, the sector loop
// and its sector sources (file, sparse run, buffer, zeros), the device-record
// transfers and the Nucleus records.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "kestrant/LoaderOperations.h"

namespace kestrant {
class MessageSession;
} // namespace kestrant

class KESTRANT_API VrdnKestrant : public LoaderBase {
public:
    // Message ids; 0xBB in the high byte marks addresses counted in 512-byte units.
    static constexpr uint16_t kStartReqEx = 0xF4;
    static constexpr uint16_t kImageOkAck = 0xF0;
    static constexpr uint16_t kFinishedAckMore = 0xF5;
    static constexpr uint16_t kFinishedAck = 0xF1;
    static constexpr uint16_t kMoreRecords = 0x35;
    static constexpr uint16_t kCleanReq = 0x3A;
    static constexpr uint16_t kStartUploadReq = 0x5B;
    static constexpr uint16_t kStartReqReset = 0xF9;
    static constexpr uint16_t kSectorFormMark = 0xBB00;
    static constexpr uint16_t kImeiDownload = 0x41;
    static constexpr uint16_t kImeiUpload = 0x42;
    static constexpr uint16_t kMemSizeUpload = 0x43;
    static constexpr uint16_t kKeyBoxDownload = 0x44;
    static constexpr uint16_t kKeyBoxUpload = 0x45;
    static constexpr uint16_t kCkdataDownload = 0x46;
    static constexpr uint16_t kCkdataUpload = 0x47;
    static constexpr uint16_t kDevInfoDownload = 0x48;
    static constexpr uint16_t kDevInfoUpload = 0x49;
    static constexpr uint8_t kAutoCloseReq = 0x4A;
    static constexpr uint8_t kRpmbKeyReq = 0x4B;
    static constexpr uint8_t kDeviceDataFlags = 3;

    // The erase's reply code (the others are shared with the boot ROM).
    static constexpr uint8_t kCleanDone = 0x3B;
    static constexpr uint32_t kSkipChecksum = 0x76540001;

    // Results.
    static constexpr int kOk = 0;
    static constexpr int kNoPort = 1;
    static constexpr int kRefused = 4;
    static constexpr int kFileFailed = 5;
    static constexpr int kBadImage = 6;
    static constexpr int kNullBuffer = 8;
    static constexpr int kNoMemory = 9;
    static constexpr int kChecksumError = 11;
    static constexpr int kTransferFailed = 255;
    static constexpr int kBackupWriteFailed = 0x2500;
    static constexpr int kBlankReadBack = 0x2550;
    static constexpr int kRpmbRefused = 0x3100;

    // Image kinds given to Flash.
    static constexpr int kKindNucleus = 1;
    static constexpr int kKindRaw = 2;
    static constexpr int kKindRaw3 = 3;
    static constexpr int kKindNucleusFfs = 4;
    static constexpr int kKindRaw8 = 8;
    static constexpr int kKindSparse = 9;
    static constexpr int kKindZeros = 10;
    static constexpr int kKindBackup = 11;
    static constexpr int kKindUnknown = 12;
    static constexpr int kKindWinMobile = 0;

    static constexpr uint64_t kSectorFormFrom = uint64_t{1} << 32;
    static constexpr unsigned kSectorShift = 9;
    static constexpr uint32_t kPieceSize = 0x10000;   // one write of a sector
    static constexpr uint64_t kFileChunk = 0x6400000; // read-back bytes held in memory at a time
    static constexpr uint32_t kDefaultLargestSector = 0x84000;
    static constexpr uint32_t kDefaultEraseUnit = 0x400000;
    static constexpr uint32_t kDefaultReadBackChunk = 0x400;

    // A range of the image file, end exclusive.
    struct SparsePiece {
        uint64_t start = 0;
        uint64_t end = 0;
    };
    // One run of a sparse image: where it goes and the file ranges it is made of.
    struct SparseRun {
        uint64_t address = 0;
        uint64_t length = 0;
        std::vector<SparsePiece> pieces;
    };

    // Where the sector loop takes the bytes of each sector from.
    struct SectorSource {
        virtual ~SectorSource() = default;
        // At the first FP_ImageOK: kOk, or kNoMemory when its buffer cannot be had.
        virtual int Prepare() = 0;
        // The bytes of the next sector of size bytes: kOk, or kTransferFailed.
        virtual int Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) = 0;
        // After a sector went out: the source may get the next one of this
        // size ready, quietly; Next decides whether it is the one asked for.
        virtual void ReadAhead(uint32_t /*size*/) {}
    };

    VrdnKestrant(const Port::PortSetting &setting, ILogger *logger);
    ~VrdnKestrant() override;

    KESTRANT_LOADER_OPERATIONS(KESTRANT_DECLARE_OPERATION_OVERRIDE)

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
    // Message layer (VrdnKestrant.cpp), forwarded to the message session.
    int SendMessage(uint16_t id, uint8_t flags, std::initializer_list<uint32_t> params);
    int SendAck(uint16_t id);
    int SendCommand(uint8_t command);
    int ReadReply(unsigned char *reply, unsigned length);
    int SendSectorEx(const unsigned char *data, uint32_t length, bool progress, uint32_t &checksum);
    // The message layer over the loader's port.
    KESTRANT_INTERNAL kestrant::MessageSession Session();
    // The id for an address, in the sector form from 4 GiB on; the address
    // parameter that goes with it.
    static uint16_t IdFor(uint16_t id, uint64_t decidingAddress);
    static uint32_t AddressParam(uint64_t address, uint64_t decidingAddress);
    uint32_t LargestSector() const;

    // Image download (VrdnKestrantImage.cpp): the sector loop and the sector
    // sources carry each transfer's state, read position included.
    int RunSectorLoop(const char *prefix, SectorSource &source);
    // Log lines of the sector sources.
    void LogGetSectorFailed();
    void LogSending(const char *text);
    void LogFilling();
    int ReadImageHeader(std::FILE *file, uint32_t &word1, uint32_t &word2, bool &wordsMissing);
    // The whole file; with kKindSparse, size bytes from where the file stands,
    // sent as kind 2.
    int ProcessUSBDownloadNUImage(std::FILE *file, uint64_t address, uint64_t size, int flags);
    // The start request for length bytes (size is what the caller was given)
    // and the sector loop over source.
    KESTRANT_INTERNAL int SendFileSectors(uint64_t address, uint64_t size, uint64_t length, int flags,
                                          SectorSource &source);
    // size bytes from where the file stands.
    bool GetSector(std::FILE *file, unsigned char *buffer, uint32_t size);
    // Reads size bytes from position on and moves position on; report logs
    // why it failed. Sparse runs are read by their own download: outside one
    // the sparse read finds no run.
    bool ReadSectorAt(std::FILE *file, uint64_t &position, unsigned char *buffer, uint32_t size, bool report);
    bool ReadSparseSectorAt(std::FILE *file, uint64_t &position, unsigned char *buffer, uint32_t size,
                            bool report);
    int ProcessUSBDownloadExt4Image(std::FILE *file, uint64_t address);
    // Reads the runs only to check the image; the download reads its own.
    int BuildSparseRuns(std::FILE *file, uint64_t address);
    int DownloadBuffer(const unsigned char *buffer, uint64_t address, uint64_t size, int kind);
    // Nothing is held between images any more: does nothing.
    void ClearSparseState();

    // Erase and read-back (VrdnKestrantErase.cpp).
    int USBCleanFlashEx(uint64_t first, uint64_t last);
    int USBCleanFlash(uint64_t first, uint64_t last);
    int CaptureBuffer(unsigned char *buffer, uint64_t address, uint32_t length);
    int CaptureToFile(const Descriptor &descriptor, uint64_t length);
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
