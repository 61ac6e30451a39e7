#pragma once
// The partition table image "gpt.bin": the header at 512 and 128-byte entries
// from 1024, both guarded by their CRC-32. Only the head and the announced
// entries are read, in pieces, never a whole file of unbounded size.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vrdn/formats/ReadAt.h"

namespace vrdn::formats {

struct GptEntry {
    std::string name; // low byte of each UTF-16LE unit up to the first zero, at most 31
    std::uint64_t firstLba = 0;
    std::uint64_t lastLba = 0;

    bool operator==(const GptEntry &) const = default;
};

// What Read found wrong first.
enum class GptCheck {
    Ok,
    TooShort,          // the file is shorter than the header sector and the one before it
    ReadFailed,        // the reader could not give bytes the file length promised
    BadSignature,      // not "EFI PART"
    BadHeaderSize,     // below 92, above 512, or past the end of the file
    BadHeaderCrc,      // the header's CRC-32 (taken with its own CRC field as zeros)
    EntriesBeyondFile, // the announced entries do not fit in the file
    BadEntriesCrc,     // the entries' CRC-32
};

class GptTable {
public:
    static constexpr std::uint64_t kSectorSize = 512;
    static constexpr std::uint64_t kHeaderOffset = 512;
    static constexpr std::uint64_t kEntriesOffset = 1024;
    static constexpr std::uint64_t kEntrySize = 128;
    static constexpr std::uint32_t kMinHeaderSize = 92;
    static constexpr std::uint32_t kMaxHeaderSize = 512;
    static constexpr std::size_t kMaxNameLength = 31;

    // Reads and checks a file of `fileLength` bytes; the entries are kept only
    // when every check passes.
    GptCheck Read(std::uint64_t fileLength, const ReadAt &read);
    // The same over a whole file in memory.
    GptCheck Parse(std::span<const std::uint8_t> file);

    const std::vector<GptEntry> &Entries() const { return entries_; }

private:
    std::vector<GptEntry> entries_;
};

} // namespace vrdn::formats
