#pragma once
// The download tool's own command and reply codes over the USB virtual COM
// port. The frame layout is the flash-loader message's; these ids are not
// the flash loader library's.

#include <cstdint>

namespace sorvind::usb {

// Host packets.
constexpr uint8_t FP_StartReq = 0x5A;
constexpr uint8_t FP_StartReqEx = 0x34;
constexpr uint8_t FP_StartUploadReq = 0x5B;
constexpr uint8_t FP_StartUploadReqEx = 0x3C;
constexpr uint8_t FP_CleanReq = 0x3A;
constexpr uint8_t FP_StartReqReset = 0x37;
constexpr uint8_t FP_StartLoopback = 0x33;
constexpr uint8_t kSizedLoopbackStart = 0x3D;
constexpr uint8_t kFlashInfoRequest = 0x38;
constexpr uint8_t kImeiUploadRequest = 0x3F;
constexpr uint8_t kImeiDownloadRequest = 0x3E;
// Host acknowledgements.
constexpr uint8_t FP_ImageOK_ACK = 0x30;
constexpr uint8_t FP_FinishedAck = 0x31;
constexpr uint8_t FP_MoreRecords = 0x35;

// Replies.
constexpr uint8_t FP_ImageOK = 0x26;
constexpr uint8_t FP_Finished = 0x29;
constexpr uint8_t FP_AddrWrong = 0x2B;
constexpr uint8_t FP_ImageTooLarge = 0x2C;
constexpr uint8_t kTestRequest = 0x32;
constexpr uint8_t kStatusReply = 0x3B;

// Flags of FP_StartReqEx.
constexpr uint8_t kPlainImageFlags = 2;
constexpr uint8_t kWinMobileFlags = 0;
constexpr uint8_t kNucleusFlags = 1;
constexpr uint8_t kFourKPageFlag = 0x80;
constexpr uint8_t kRefusedAndroidFlags = 8;
constexpr uint8_t kImeiFlags = 3;

// Block sizes a phone may ask for.
constexpr uint32_t kLargestSector = 0x84000;
constexpr uint32_t kCaptureBuffer = 0x20000;

// A reply with data: code, three bytes, the data, four bytes.
constexpr uint32_t kDataReplyExtra = 8;
constexpr uint32_t kDataReplyOffset = 4;
constexpr uint32_t kStatusReplyLength = 8;

} // namespace sorvind::usb
