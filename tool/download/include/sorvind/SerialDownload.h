#pragma once
// The serial download protocol: flash drivers and drivers, images in blocks
// the phone asks for, memory read back into a file, the mode byte, the speed
// change and a PC-card modem put into download mode.

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind {

// Phone answers and host requests of the serial protocol.
constexpr uint8_t FP_StartReq = 0x5A;
constexpr uint8_t FP_StartUploadReq = 0x5B;
constexpr uint8_t FP_StartUploadSpareReq = 0x30;
constexpr uint8_t FP_RequestBlockSize = 0x2D;
constexpr uint8_t FP_Speed_ChgReq = 0x90;
constexpr uint8_t FP_WaitReq = 0xCA;
constexpr uint8_t FP_StartOK = 0xA5;
constexpr uint8_t FP_ImageOK = 0x26;
constexpr uint8_t FP_SectorOK = 0x27;
constexpr uint8_t FP_Failed = 0x28;
constexpr uint8_t FP_Finished = 0x29;
constexpr uint8_t FP_Resend = 0x2A;
constexpr uint8_t FP_AddrWrong = 0x2B;
constexpr uint8_t FP_ImageTooLarge = 0x2C;
constexpr uint8_t FP_ReturnBlockSize = 0x2E;
constexpr uint8_t FP_Speed_Req = 0x91;
constexpr uint8_t FP_Speed_ChgDone = 0x92;

// Block buffers of the image downloads.
constexpr uint32_t kLargeBlockBuffer = 0x84000;
constexpr uint32_t kSmallBlockBuffer = 0x20000;

int TOOL_DownloadImage(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress);
int DownloadImageSync(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress);
int DownloadImageOnce(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress);
int DownloadImageBuffered(const char *image, ComPortRecord *record, uint32_t address,
                          TOOL_ProgressCb progress);
int DownloadImageWaitPort(const char *image, ComPortRecord *record, uint32_t address,
                          TOOL_ProgressCb progress);
// On a port its caller opened and keeps open; with header, the image's first
// 8 bytes are the load address and length (big-endian).
int DownloadImageNoOpen(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
                        bool header);
int TOOL_DownloadFlashDriver(const char *path, ComPortRecord *record);
int TOOL_DownloadDriver(const char *path, ComPortRecord *record);
int CaptureImageSerial(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                       TOOL_ProgressCb progress, bool spare);
int TOOL_CaptureImage(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                      TOOL_ProgressCb progress);
int TOOL_SetNextMode(uint8_t mode);
int TOOL_SetPcCardToDownloadMode(ComPortRecord *record);
// Reads the text from the line; bytes before its first character are
// skipped. 0, 212, or the failing read's result.
int WaitForText(ComPortRecord *record, const char *text);

// How a wrong mode echo is reported.
enum class ModeEchoReport { Trace, TraceErrorsAtLevel1, Print };
// When a mode byte is set: sends it and checks its echo (211 when another
// byte comes back). 0 when none is set.
int SendNextModeByte(ComPortRecord *record, ModeEchoReport report);

// Port handling shared by the downloads: in PC-card mode the open port is
// used (opened when a failure closed it); otherwise the speed code must pass
// allowed (209) and the port is opened.
int OpenForDownload(ComPortRecord *record, bool (*allowed)(uint8_t), int (*open)(ComPortRecord *));
// Unless PC-card mode holds and result is 0: prints failureText (when not
// null) on failure and closes the port.
void CloseAfterDownload(ComPortRecord *record, int result, const char *failureText);

} // namespace sorvind
