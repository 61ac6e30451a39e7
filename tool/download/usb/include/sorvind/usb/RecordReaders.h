#pragma once
// Records of WinMobile and Nucleus bin files, read from an open file into a
// transfer buffer. Every record of a group must be as long as the group's
// record length; the buffer's capacity is never passed.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace sorvind {

struct RecordInfo {
    uint32_t count = 0;
    uint64_t totalSize = 0;    // data lengths + 12 per record
    uint32_t recordLength = 0; // data length of the last record read
    uint32_t startAddress = 0;
    uint32_t endAddress = 0;
};

// Walks the WinMobile record headers from the file's position to the end
// record (or the first header that cannot be read); false when a seek fails.
bool GetRecordInfoEx(FILE *file, RecordInfo *info);

// The flash address of a WinMobile record: the spare bytes of the pages
// before it no longer count.
uint32_t RebasedAddress(uint32_t address, uint32_t imageStart, uint32_t spareBytes, uint32_t recordLength,
                        uint32_t flashAddress);

// count WinMobile records of recordLength data bytes, each header's address
// rebased, one after the other into buffer.
bool ReadWinMobileRecords(FILE *file, uint8_t *buffer, size_t capacity, uint32_t count, uint32_t flashAddress,
                          uint32_t imageStart, uint32_t spareBytes, uint32_t recordLength);

// count records of recordSize bytes (header included), unchanged.
bool _GetNUBinRecordData(FILE *file, uint8_t *buffer, size_t capacity, uint32_t count, uint32_t recordSize);

} // namespace sorvind
