#pragma once
// Downloads of the USB code set: plain images, WinMobile bin images with
// their records rebased to flash addresses, Nucleus bin images in one or two
// record groups, Android partition images and buffers.

#include <cstdint>
#include <cstdio>

#include "sorvind_port.h"

namespace sorvind {

// Opens and closes the port itself (PC-card mode keeps it open).
int TOOL_USBDownloadImage(const char *image, ComPortRecord *record, uint32_t address,
                          TOOL_ProgressCb progress);
// By the image file's type; opens and closes the port itself.
int TOOL_USBDownloadImageEx(const char *image, ComPortRecord *record, uint32_t address,
                            TOOL_ProgressCb progress, uint8_t clean);

// On an open port: the file from its position, flags as given (8 refused).
int TOOL_USBDownloadAnroidImage(ComPortRecord *record, uint32_t address, FILE *image,
                                TOOL_ProgressCb progress, uint8_t flags, uint32_t length);
int TOOL_USBDownloadBuffer(const uint8_t *buffer, uint32_t address, uint32_t size, uint8_t flags,
                           ComPortRecord *record, TOOL_ProgressCb progress);
// The same with flags 2.
int TOOL_USBDownloadBufferPlain(const uint8_t *buffer, uint32_t address, uint32_t size, ComPortRecord *record,
                                TOOL_ProgressCb progress);

int ProcessUSBDownloadBINImage(FILE *image, uint32_t flashAddress, uint32_t imageStart, uint32_t imageLength,
                               ComPortRecord *record, TOOL_ProgressCb progress, uint8_t clean);
int USBDownloadBinData(FILE *image, uint32_t flashAddress, uint32_t imageStart, uint32_t recordCount,
                       uint32_t totalSize, ComPortRecord *record, TOOL_ProgressCb progress, uint8_t clean,
                       uint32_t spareBytes, uint32_t recordLength);
int ProcessUSBDownloadNUBinImage(FILE *image, uint32_t nucleusCount, uint32_t winMobileCount,
                                 ComPortRecord *record, TOOL_ProgressCb progress);
int USBDownloadBinDataEx(FILE *image, uint32_t nucleusCount, uint32_t nucleusRecordLength,
                         uint32_t winMobileCount, uint32_t winMobileRecordLength, ComPortRecord *record,
                         TOOL_ProgressCb progress);
int USBDownloadRawImage(FILE *image, uint32_t address, uint32_t length, ComPortRecord *record,
                        TOOL_ProgressCb progress, uint8_t flags);

// Spare bytes per page of a WinMobile record length; 0 for a length not taken.
uint32_t WinMobileSpareBytes(uint32_t recordLength);

} // namespace sorvind
