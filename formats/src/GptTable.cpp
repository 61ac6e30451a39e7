/*
 * Validates a GUID partition table and reads its entries from a file reached only through a ReadAt
 * callback; Parse does the same for bytes already in memory. Read checks the file length, the "EFI
 * PART" signature, the header size and the header CRC in that order. It then reads the entry array
 * in pieces of up to 128 entries, carries one CRC across all the pieces, and parses each entry's
 * LBA range and name. entries_ is cleared first and replaced only when every check passes, so any
 * refusal leaves the table empty.
 */
#include "vrdn/formats/GptTable.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/Crc32.h"

namespace vrdn::formats {

namespace {

constexpr std::string_view kSignature{"EFI PART"};
// Byte offsets inside the header (size, CRC, entry count, entry CRC) and inside one entry (first
// LBA, last LBA, name).
constexpr std::size_t kHeaderSizeAt = 12;
constexpr std::size_t kHeaderCrcAt = 16;
constexpr std::size_t kEntryCountAt = 80;
constexpr std::size_t kEntryCrcAt = 88;
constexpr std::size_t kFirstLbaAt = 32;
constexpr std::size_t kLastLbaAt = 40;
constexpr std::size_t kNameAt = 56;
constexpr std::size_t kNameUnits = 36;
// Entries are read and summed this many at a time.
constexpr std::uint64_t kEntriesPerPiece = 128;

// Reads both LBAs as little-endian 64-bit values. The name comes from up to 36 two-byte units,
// keeping the low byte of each, and stops at a zero low byte or at GptTable::kMaxNameLength
// characters.
GptEntry ParseEntry(const std::uint8_t *entry) {
    GptEntry result;
    result.firstLba = LoadLe64(entry + kFirstLbaAt);
    result.lastLba = LoadLe64(entry + kLastLbaAt);
    for (std::size_t unit = 0; unit < kNameUnits && result.name.size() < GptTable::kMaxNameLength; ++unit) {
        // Only the low byte is kept, so a zero low byte ends the text as a zero unit does.
        const std::uint8_t low = entry[kNameAt + 2 * unit];
        if (low == 0) {
            break;
        }
        result.name.push_back(static_cast<char>(low));
    }
    return result;
}

} // namespace

GptCheck GptTable::Read(std::uint64_t fileLength, const ReadAt &read) {
    entries_.clear();
    // A file that ends before the entries' offset has no room for a header, so it is refused
    // before any read.
    if (fileLength < kEntriesOffset) {
        return GptCheck::TooShort;
    }
    // The buffer holds everything from the header offset up to the entries; the CRC below covers
    // only its first headerSize bytes.
    std::array<std::uint8_t, kEntriesOffset - kHeaderOffset> header{};
    if (!read(kHeaderOffset, header)) {
        return GptCheck::ReadFailed;
    }
    if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) {
        return GptCheck::BadSignature;
    }
    const std::uint32_t headerSize = LoadLe32(header.data() + kHeaderSizeAt);
    if (headerSize < kMinHeaderSize || headerSize > kMaxHeaderSize ||
        kHeaderOffset + headerSize > fileLength) {
        return GptCheck::BadHeaderSize;
    }
    const std::uint32_t headerCrc = LoadLe32(header.data() + kHeaderCrcAt);
    // The header CRC is defined with its own field zeroed, so the stored value is saved and then
    // cleared in the buffer before summing.
    StoreLe32(header.data() + kHeaderCrcAt, 0);
    if (Crc32(header.data(), headerSize) != headerCrc) {
        return GptCheck::BadHeaderCrc;
    }
    // Widened before the multiply below. An announced count of 0xFFFFFFFF therefore asks for far
    // more bytes than any file holds and is refused rather than wrapping.
    const std::uint64_t count = LoadLe32(header.data() + kEntryCountAt);
    const std::uint32_t entriesCrc = LoadLe32(header.data() + kEntryCrcAt);
    if (kEntriesOffset + count * kEntrySize > fileLength) { // at most 2^39: no wrap in 64 bits
        return GptCheck::EntriesBeyondFile;
    }
    std::vector<GptEntry> entries;
    std::vector<std::uint8_t> piece;
    std::uint32_t crc = 0;
    // Pieces bound the buffer to 128 entries: 300 entries are read as 128, 128 and 44. A count of
    // 0 skips the loop and leaves crc at 0, which must then equal the stored CRC.
    for (std::uint64_t first = 0; first < count; first += kEntriesPerPiece) {
        const std::uint64_t inPiece = std::min(kEntriesPerPiece, count - first);
        piece.resize(static_cast<std::size_t>(inPiece * kEntrySize));
        if (!read(kEntriesOffset + first * kEntrySize, piece)) {
            return GptCheck::ReadFailed;
        }
        // Each call continues from the previous piece's value, so the result equals one CRC over
        // the whole announced array.
        crc = Crc32(piece, crc);
        for (std::uint64_t i = 0; i < inPiece; ++i) {
            entries.push_back(ParseEntry(piece.data() + i * kEntrySize));
        }
    }
    // Only the announced entries are summed, so announcing fewer entries than were written gives a
    // different CRC.
    if (crc != entriesCrc) {
        return GptCheck::BadEntriesCrc;
    }
    // Entries are collected locally and moved in only here, so a failure partway through leaves
    // entries_ empty from the clear at the start.
    entries_ = std::move(entries);
    return GptCheck::Ok;
}

// The span is captured by the reader and must stay valid for the call.
GptCheck GptTable::Parse(std::span<const std::uint8_t> file) {
    return Read(file.size(), ReadFromMemory(file));
}

} // namespace vrdn::formats
