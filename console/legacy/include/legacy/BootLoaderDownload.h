#pragma once
// The serial boot loader's download of the older variant (Ulvaro): it opens
// and closes its port itself, synchronises every second whatever the line
// does, and answers the phone's block requests without traces or byte swap.

#include <cstdint>
#include <cstdio>

#include "sorvind_port.h"

namespace legacy {

// Block buffer of the download.
constexpr uint32_t kBlockBuffer = 0x84000;

// With bootHeader the image's first 8 bytes are the load address and the
// length (big-endian) and the data follows; else the whole file goes to
// address. 209 for a speed code it does not take, 201 for the image, 220
// when cancelled, else the exchange's result.
int DownloadImageNoOpen(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
                        bool bootHeader);
// The next count bytes of the image; false without a message when short.
bool GetSector(std::FILE *file, uint8_t *buffer, uint32_t count);
// 1024-byte pieces with the progress callback, then the 8-bit sum byte.
int SendSerialBlock(ComPortRecord *record, const uint8_t *data, uint32_t length, TOOL_ProgressCb progress);

} // namespace legacy
