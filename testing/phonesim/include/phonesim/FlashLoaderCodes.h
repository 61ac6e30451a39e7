#pragma once
// Message ids and reply codes of the flash-loader message protocol, as the
// phone knows them.

#include <cstdint>

namespace vrdn::phonesim::flashloader {

constexpr uint16_t kStartReq = 0xF4;
constexpr uint16_t kStartReqSector = 0xBBF4;
constexpr uint16_t kImageOkAck = 0xF0;
constexpr uint16_t kFinishedAckMore = 0xF5;
constexpr uint16_t kFinishedAck = 0xF1;
constexpr uint16_t kMoreRecords = 0x35;
constexpr uint16_t kCleanReq = 0x3A;
constexpr uint16_t kCleanReqSector = 0xBB3A;
constexpr uint16_t kUploadReq = 0x5B;
constexpr uint16_t kUploadReqSector = 0xBB5B;
constexpr uint16_t kResetReq = 0xF9;
constexpr uint16_t kImeiDownload = 0x41;
constexpr uint16_t kImeiUpload = 0x42;
constexpr uint16_t kMemSizeUpload = 0x43;
constexpr uint16_t kKeyBoxDownload = 0x44;
constexpr uint16_t kKeyBoxUpload = 0x45;
constexpr uint16_t kCkdataDownload = 0x46;
constexpr uint16_t kCkdataUpload = 0x47;
constexpr uint16_t kDevInfoDownload = 0x48;
constexpr uint16_t kDevInfoUpload = 0x49;
constexpr uint8_t kAutoClose = 0x4A;
constexpr uint8_t kRpmbKey = 0x4B;

constexpr uint8_t kImageFlagsRecordsMore = 0; // the WinMobile group, after FP_MoreRecords
constexpr uint8_t kImageFlagsRecords = 1;     // the Nucleus group
constexpr uint8_t kDeviceDataFlags = 3;

constexpr uint8_t kImageOk = 0x26;
constexpr uint8_t kFailed = 0x28;
constexpr uint8_t kFinished = 0x29;
constexpr uint8_t kAddrWrong = 0x2B;
constexpr uint8_t kImageTooLarge = 0x2C;
constexpr uint8_t kCleanDone = 0x3B;

constexpr uint32_t kSkipChecksum = 0x76540001;
constexpr uint64_t kSectorFormFrom = uint64_t{1} << 32; // 0xBB ids from 4 GiB on
constexpr unsigned kSectorShift = 9;                    // their addresses count 512-byte units

} // namespace vrdn::phonesim::flashloader
