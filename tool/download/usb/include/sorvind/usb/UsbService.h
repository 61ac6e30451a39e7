#pragma once
// Read-back, erase, reset, loop-backs, flash information, IMEI and the mode
// command of the USB code set.

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind {

// Open and close the port themselves.
int TOOL_USBFlashCapture(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                         TOOL_ProgressCb progress, uint8_t spare);
int TOOL_USBCaptureImage(const char *output, ComPortRecord *record, uint32_t address, uint32_t size,
                         TOOL_ProgressCb progress);
int TOOL_USBResetTarget(ComPortRecord *record);
int TOOL_USBLoopbackTest(const char *testFile, ComPortRecord *record, uint32_t testValue,
                         TOOL_ProgressCb progress);

// On a port the caller opened.
int USBUploadData(uint8_t *buffer, ComPortRecord *record, uint32_t address, uint32_t size);
int TOOL_USBCleanFlash(ComPortRecord *record, uint32_t start, uint32_t end);
int TOO_USBLoopBackTest(ComPortRecord *record, const uint8_t *buffer, uint32_t size);
int TOOL_USBGetFlashDeviceInfo(ComPortRecord *record, uint8_t *out, uint32_t size);
int TOOL_USBUploadIMEIData(const char *output, uint8_t twoSims, ComPortRecord *record);
int TOOL_USBDownloadIMEIData(const char *input, ComPortRecord *record);
int SendModeCommand(ComPortRecord *record, uint8_t calibration);

} // namespace sorvind
