#pragma once
// The partition table image "gpt.bin" as the image preparation reads it:
// the header at 512 and 128-byte entries from 1024, both guarded by their
// CRC-32. Only the head and the announced entries are read, never a whole
// file of unbounded size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrant {

struct GptEntry {
    std::string name; // low byte of each UTF-16LE unit up to the first zero, at most 31
    uint64_t firstLba = 0;
    uint64_t lastLba = 0;
};

class GptTable {
public:
    static constexpr uint64_t kSectorSize = 512;
    static constexpr uint64_t kHeaderOffset = 512;
    static constexpr uint64_t kEntriesOffset = 1024;
    static constexpr uint64_t kEntrySize = 128;
    static constexpr uint32_t kMinHeaderSize = 92;
    static constexpr uint32_t kMaxHeaderSize = 512;
    static constexpr size_t kMaxNameLength = 31;

    // The reflected CRC-32 of IEEE 802.3 and of GPT (0xEDB88320, all ones in
    // and out). crc continues an earlier run.
    static uint32_t Crc32(const uint8_t *data, size_t size, uint32_t crc = 0);

    // Reads and checks the file; false for a file that cannot be read, a
    // wrong signature or CRC, or bounds the file cannot hold.
    bool Read(const std::string &path);

    const std::vector<GptEntry> &Entries() const { return m_Entries; }
    uint64_t FileLength() const { return m_FileLength; }

private:
    std::vector<GptEntry> m_Entries;
    uint64_t m_FileLength = 0;
};

} // namespace kestrant
