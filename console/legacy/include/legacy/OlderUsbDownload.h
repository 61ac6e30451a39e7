#pragma once
// The older variant's USB pieces that Harnet and Sevrin carry but do not
// call: the download by file type and the speed command.

#include <cstdint>

#include "sorvind_port.h"

namespace legacy {

// Largest WinMobile record the older download takes (small NAND pages).
constexpr uint32_t kLargestSmallPageRecord = 16640;

// By the image file's type: WinMobile records (start command 0x36 with
// startFlag, else 0x34; nothing erased), Nucleus groups as the newer code
// sends them, a plain image with flags 2. 205 for an unreadable header.
int TOOL_USBDownloadImageEx(const char *image, ComPortRecord *record, uint32_t address,
                            TOOL_ProgressCb progress, uint8_t startFlag);
// Opens the port, sends command 0x38 with flags 5 and the speed code, and
// closes the port.
int SendSpeedCommand(ComPortRecord *record, uint8_t speedCode);

} // namespace legacy
