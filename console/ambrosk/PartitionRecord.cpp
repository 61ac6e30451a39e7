/*
 * Converts the 1552-byte table record between raw bytes and PartitionRecord, field by field in
 * little-endian order. The layout therefore depends neither on the host's struct padding nor on
 * its byte order. It also gives bounded lengths of the command line and of the names, which may
 * lack a NUL.
 */
#include "PartitionRecord.h"

#include <cstring>

#include "vrdn/formats/ByteOrder.h"

namespace vrdn::ambrosk {

namespace {
constexpr size_t kCmdlineOffset = 16;
constexpr size_t kEntriesOffset = 1040;
constexpr size_t kEntrySize = 32;
// Layout: four header words at 0..15, the 1024-byte command line at 16, then 16 entries of 32
// bytes from 1040; 1040 + 16 * 32 = 1552 is checked at compile time.
static_assert(kEntriesOffset + PartitionRecord::kEntries * kEntrySize == PartitionRecord::kSize);
} // namespace

// bytes must hold at least kSize bytes; nothing is validated here, the signature and counts are
// left to the caller.
PartitionRecord PartitionRecord::Decode(const uint8_t *bytes) {
    using formats::LoadLe32;
    PartitionRecord record;
    record.signature = LoadLe32(bytes);
    record.count = LoadLe32(bytes + 4);
    record.countCopy = LoadLe32(bytes + 8);
    record.cmdlineLength = LoadLe32(bytes + 12);
    std::memcpy(record.cmdline, bytes + kCmdlineOffset, kCmdlineSize);
    for (size_t i = 0; i < kEntries; ++i) {
        const uint8_t *at = bytes + kEntriesOffset + i * kEntrySize;
        PartitionEntry &entry = record.entries[i];
        // Entry layout: 16 name bytes, then start, length, attributes and writtenSize at offsets
        // 16, 20, 24 and 28.
        std::memcpy(entry.name, at, PartitionEntry::kNameSize);
        entry.start = LoadLe32(at + 16);
        entry.length = LoadLe32(at + 20);
        entry.attributes = LoadLe32(at + 24);
        entry.writtenSize = LoadLe32(at + 28);
    }
    return record;
}

// The exact inverse of Decode; bytes must have room for kSize bytes, and bytes beyond them are
// left untouched.
void PartitionRecord::Encode(uint8_t *bytes) const {
    using formats::StoreLe32;
    StoreLe32(bytes, signature);
    StoreLe32(bytes + 4, count);
    StoreLe32(bytes + 8, countCopy);
    StoreLe32(bytes + 12, cmdlineLength);
    std::memcpy(bytes + kCmdlineOffset, cmdline, kCmdlineSize);
    for (size_t i = 0; i < kEntries; ++i) {
        uint8_t *at = bytes + kEntriesOffset + i * kEntrySize;
        const PartitionEntry &entry = entries[i];
        std::memcpy(at, entry.name, PartitionEntry::kNameSize);
        StoreLe32(at + 16, entry.start);
        StoreLe32(at + 20, entry.length);
        StoreLe32(at + 24, entry.attributes);
        StoreLe32(at + 28, entry.writtenSize);
    }
}

size_t PartitionRecord::CmdlineLength() const { return strnlen(cmdline, kCmdlineSize); }

size_t PartitionRecord::NameLength(const PartitionEntry &entry) {
    return strnlen(entry.name, PartitionEntry::kNameSize);
}

} // namespace vrdn::ambrosk
