#pragma once
// Blocks sent and received in pieces with the library's units, calling the
// caller's progress callback (0 after each piece, 1 at the end) and, when
// sending, the external one with each piece's length.

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind {

constexpr uint32_t kSerialPiece = 1024;
constexpr uint32_t kUsbPiece = 65536;

// Serial: 1024-byte pieces, then the block's 8-bit sum unless the USB
// transfer flag is set.
int SendSerialBlock(ComPortRecord *record, const void *data, uint32_t length, TOOL_ProgressCb progress);
// USB: the block's sum into *sum first, then 64 KiB pieces, no sum byte.
int _SendSectorEx(ComPortRecord *record, const void *data, uint32_t length, uint8_t *sum,
                  TOOL_ProgressCb progress);
// USB: 64 KiB pieces, then the block's sum into *sum.
int ReceiveDataChunks(ComPortRecord *record, void *buffer, uint32_t length, uint8_t *sum,
                      TOOL_ProgressCb progress);
// Serial read-back: 1024-byte pieces, then (unless the USB transfer flag is
// set) the sum byte, checked: 1 with "CHECKSUM ERROR\n" on a mismatch.
int _RecSector(ComPortRecord *record, void *buffer, uint32_t length, TOOL_ProgressCb progress);

} // namespace sorvind
