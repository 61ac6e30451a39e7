#pragma once
// The flash loader's message ids, results and sizes, for the protocol
// classes and the loader that forwards to them.

#include <cstdint>

namespace kestrant::flashloader {

// Message ids; 0xBB in the high byte marks addresses counted in 512-byte units.
constexpr uint16_t kStartReqEx = 0xF4;
constexpr uint16_t kImageOkAck = 0xF0;
constexpr uint16_t kFinishedAckMore = 0xF5;
constexpr uint16_t kFinishedAck = 0xF1;
constexpr uint16_t kMoreRecords = 0x35;
constexpr uint16_t kCleanReq = 0x3A;
constexpr uint16_t kStartUploadReq = 0x5B;
constexpr uint16_t kStartReqReset = 0xF9;
constexpr uint16_t kSectorFormMark = 0xBB00;
constexpr uint16_t kImeiDownload = 0x41;
constexpr uint16_t kImeiUpload = 0x42;
constexpr uint16_t kMemSizeUpload = 0x43;
constexpr uint16_t kKeyBoxDownload = 0x44;
constexpr uint16_t kKeyBoxUpload = 0x45;
constexpr uint16_t kCkdataDownload = 0x46;
constexpr uint16_t kCkdataUpload = 0x47;
constexpr uint16_t kDevInfoDownload = 0x48;
constexpr uint16_t kDevInfoUpload = 0x49;
constexpr uint8_t kAutoCloseReq = 0x4A;
constexpr uint8_t kRpmbKeyReq = 0x4B;
constexpr uint8_t kDeviceDataFlags = 3;

// The erase's reply code (the others are shared with the boot ROM).
constexpr uint8_t kCleanDone = 0x3B;
// In the first FP_ImageOK of a transfer: no checksums are compared.
constexpr uint32_t kSkipChecksum = 0x76540001;

// Results; a failing write or read passes the link's 2 or 3 on.
constexpr int kOk = 0;
constexpr int kNoPort = 1;
constexpr int kWriteFailed = 2;
constexpr int kReadFailed = 3;
constexpr int kRefused = 4;
constexpr int kFileFailed = 5;
constexpr int kBadImage = 6;
constexpr int kNullBuffer = 8;
constexpr int kNoMemory = 9;
constexpr int kChecksumError = 11;
constexpr int kTransferFailed = 255;
constexpr int kBackupWriteFailed = 0x2500;
constexpr int kRpmbRefused = 0x3100;

// Addresses from 4 GiB on go in the sector form.
constexpr uint64_t kSectorFormFrom = uint64_t{1} << 32;
constexpr unsigned kSectorShift = 9;
constexpr uint32_t kPieceSize = 0x10000;   // one write of a sector
constexpr uint64_t kFileChunk = 0x6400000; // read-back bytes held in memory at a time
constexpr uint32_t kDefaultLargestSector = 0x84000;
constexpr uint32_t kDefaultEraseUnit = 0x400000;
constexpr uint32_t kDefaultReadBackChunk = 0x400;

// The id for an address: in the sector form from 4 GiB on.
constexpr uint16_t IdFor(uint16_t id, uint64_t decidingAddress) {
    return decidingAddress >= kSectorFormFrom ? static_cast<uint16_t>(kSectorFormMark | id) : id;
}
// The address parameter that goes with IdFor's id.
constexpr uint32_t AddressParam(uint64_t address, uint64_t decidingAddress) {
    return static_cast<uint32_t>(decidingAddress >= kSectorFormFrom ? address >> kSectorShift : address);
}

} // namespace kestrant::flashloader
