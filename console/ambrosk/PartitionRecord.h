#pragma once
// The phone's Android partition table record: 1552 bytes, every number a
// 32-bit little-endian word, read and written field by field.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vrdn::ambrosk {

struct PartitionEntry {
    static constexpr size_t kNameSize = 16;
    char name[kNameSize] = {}; // a 16-character name fills it without a NUL
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t attributes = 0; // 0 rw, 1 ro, 2 lock, 3 ro+lock
    uint32_t writtenSize = 0;
};

struct PartitionRecord {
    static constexpr size_t kSize = 1552;
    static constexpr size_t kCmdlineSize = 1024;
    static constexpr size_t kEntries = 16;
    static constexpr uint32_t kSignature = 0xBABEFACE;

    uint32_t signature = 0;
    uint32_t count = 0;
    uint32_t countCopy = 0; // the copy every walk over the entries uses
    uint32_t cmdlineLength = 0;
    char cmdline[kCmdlineSize] = {}; // no NUL when 1024 characters long
    PartitionEntry entries[kEntries] = {};

    static PartitionRecord Decode(const uint8_t *bytes);
    void Encode(uint8_t *bytes) const;

    // Signature, equal counts, and 1 <= count < 16.
    bool SignatureValid() const { return signature == kSignature; }
    bool CountsValid() const { return count == countCopy && count >= 1 && count < kEntries; }

    // The command line without reading past its field.
    size_t CmdlineLength() const;
    // The entry's name without reading past its field.
    static size_t NameLength(const PartitionEntry &entry);
};

} // namespace vrdn::ambrosk
