#pragma once
// Command ids and reply codes of the download tool code set over the USB
// virtual COM port, as the phone knows them. They differ from the flash
// loader library's ids; only the frame layout is shared.

#include <cstdint>

namespace vrdn::phonesim::usbcode {

// Host packets (16 bytes: two parameters).
constexpr uint8_t kStartReq = 0x5A;
constexpr uint8_t kStartReqEx = 0x34;
constexpr uint8_t kUploadReq = 0x5B;
constexpr uint8_t kUploadReqSpare = 0x3C;
constexpr uint8_t kCleanReq = 0x3A;
constexpr uint8_t kResetReq = 0x37;
constexpr uint8_t kLoopbackReq = 0x33;
constexpr uint8_t kSizedLoopbackReq = 0x3D;
constexpr uint8_t kFlashInfoReq = 0x38;
constexpr uint8_t kImeiUploadReq = 0x3F;
constexpr uint8_t kImeiDownloadReq = 0x3E;
// Host acknowledgements (8 bytes).
constexpr uint8_t kImageOkAck = 0x30;
constexpr uint8_t kFinishedAck = 0x31;
constexpr uint8_t kMoreRecords = 0x35;

constexpr uint8_t kImeiFlags = 3;
// Flags of kStartReqEx that announce records: the WinMobile group (with the
// 4K-page bit) and the Nucleus group.
constexpr uint8_t kWinMobileGroup = 0;
constexpr uint8_t kNucleusGroup = 1;
constexpr uint8_t kFourKPageBit = 0x80;
constexpr uint32_t kFourKPageRecordLength = 0x40200;

// Mode bytes the phone echoes: USB download, calibration, and the modes a
// host announces before a download.
constexpr uint8_t kUsbMode = 'u';
constexpr uint8_t kCalibrationMode = 'c';
constexpr uint8_t kAnnouncedModes[] = {0x5C, 0x5D, 0x78, 0x79, 0xC9, 0xCA, 0xCB, 0xD0};

// Replies.
constexpr uint8_t kImageOk = 0x26;
constexpr uint8_t kSectorOk = 0x27;
constexpr uint8_t kFailed = 0x28;
constexpr uint8_t kFinished = 0x29;
constexpr uint8_t kResend = 0x2A;
constexpr uint8_t kAddrWrong = 0x2B;
constexpr uint8_t kImageTooLarge = 0x2C;
constexpr uint8_t kTestRequest = 0x32;
constexpr uint8_t kStatus = 0x3B;

// The largest block the phone ever asks a host for.
constexpr uint32_t kLargestBlock = 0x84000;
// Erase of the whole flash.
constexpr uint32_t kWholeFlashStart = 0xFFFFFFFF;
constexpr uint32_t kWholeFlashEnd = 0;

} // namespace vrdn::phonesim::usbcode
