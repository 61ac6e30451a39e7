/*
 * Walks the record stream of an image file. Each record is a header of RecordHeader::kSize bytes
 * followed by its data, and an end record stops the walk. One function counts records and sizes;
 * the others read whole records into a transfer buffer.
 */
#include "sorvind/usb/RecordReaders.h"

#include <sys/types.h>

#include "flashimage/RecordHeader.h"
#include "sorvind/UpdaterTrace.h"

namespace sorvind {

using vrdn::flashimage::RecordHeader;

namespace {
// The raw header bytes stay in place in the buffer, and a decoded copy is returned.
bool ReadHeader(FILE *file, uint8_t *into, RecordHeader *header) {
    if (std::fread(into, 1, RecordHeader::kSize, file) != RecordHeader::kSize)
        return false;
    *header = *RecordHeader::Decode({into, RecordHeader::kSize});
    return true;
}

// The record's data behind its header, when its length is the group's.
bool ReadData(FILE *file, const RecordHeader &header, uint32_t dataLength, uint8_t *into) {
    // A record whose length differs from the group's is refused, and so is a short read.
    if (header.length != dataLength || std::fread(into, 1, dataLength, file) != dataLength) {
        std::printf("\nError, Failed to read the record data\n");
        return false;
    }
    return true;
}
} // namespace

// Scans from the current position to the end record or end of file, skipping each record's data.
// Example: records at 0x100 and 0x300 with 0x200 bytes each give a start of 0x100, an end of
// 0x300, a count of 2 and a total of 0x400 plus two headers. With only one record the end address
// stays zero.
bool GetRecordInfoEx(FILE *file, RecordInfo *info) {
    *info = {};
    uint8_t bytes[RecordHeader::kSize];
    RecordHeader header;
    // A failed header read ends the walk without an error, just like the end record.
    while (ReadHeader(file, bytes, &header) && !header.IsEndRecord()) {
        if (info->count == 0)
            info->startAddress = header.address;
        else
            info->endAddress = header.address;
        if (fseeko(file, static_cast<off_t>(header.length), SEEK_CUR) != 0) {
            std::printf("\nfseek failed.");
            return false;
        }
        ++info->count;
        info->totalSize += uint64_t{header.length} + RecordHeader::kSize;
        // This ends up as the last record's length, not a common one.
        info->recordLength = header.length;
    }
    return true;
}

// Moves an address from image space to flash space, dropping the spare bytes of each earlier
// record. Example: start 0x1000, spare 0x10, length 0x200, flash 0x8000 and address 0x1400 give an
// offset of 0x400, which spans two whole records. The result is 0x400 - 0x20 + 0x8000 = 0x83E0.
// recordLength must not be zero.
uint32_t RebasedAddress(uint32_t address, uint32_t imageStart, uint32_t spareBytes, uint32_t recordLength,
                        uint32_t flashAddress) {
    const uint32_t offset = address - imageStart;
    return offset - spareBytes * (offset / recordLength) + flashAddress;
}

bool ReadWinMobileRecords(FILE *file, uint8_t *buffer, size_t capacity, uint32_t count, uint32_t flashAddress,
                          uint32_t imageStart, uint32_t spareBytes, uint32_t recordLength) {
    // Each buffer slot is one header plus recordLength bytes of data, and count must fit the
    // capacity in whole slots.
    const size_t slot = size_t{recordLength} + RecordHeader::kSize;
    if (recordLength == 0 || count > capacity / slot)
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        uint8_t *at = buffer + index * slot;
        RecordHeader header;
        if (!ReadHeader(file, at, &header)) {
            std::printf("\nError, Failed to read the record header.");
            return false;
        }
        // The header is rewritten with the rebased address before its data is read, so the buffer
        // holds flash addresses.
        header.address = RebasedAddress(header.address, imageStart, spareBytes, recordLength, flashAddress);
        header.EncodeTo(std::span<uint8_t, RecordHeader::kSize>(at, RecordHeader::kSize));
        if (!ReadData(file, header, recordLength, at + RecordHeader::kSize))
            return false;
    }
    return true;
}

bool _GetNUBinRecordData(FILE *file, uint8_t *buffer, size_t capacity, uint32_t count, uint32_t recordSize) {
    UpdaterTrace(4, "Updater: _GetNUBinRecordData: rec_num = 0x%x, rec_size = 0x%x", count, recordSize);
    // Here recordSize already includes the header, so it must be at least one header long.
    if (recordSize < RecordHeader::kSize || count > capacity / recordSize)
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        uint8_t *at = buffer + size_t{index} * recordSize;
        RecordHeader header;
        if (!ReadHeader(file, at, &header)) {
            std::printf("\nError, Failed to read the record header.");
            return false;
        }
        if (!ReadData(file, header, recordSize - static_cast<uint32_t>(RecordHeader::kSize),
                      at + RecordHeader::kSize))
            return false;
    }
    return true;
}

} // namespace sorvind
