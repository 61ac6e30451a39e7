#pragma once
// The Android sparse image: a 28-byte file header, then chunks, each a 12-byte
// chunk header and its data. All words little-endian. Chunks describe the
// expanded image block by block: RAW carries the blocks, FILL one 4-byte value
// repeated over them, DONT_CARE leaves them out, CRC32 (no blocks) carries
// the checksum of everything expanded so far.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vrdn::formats {

inline constexpr std::uint32_t kSparseMagic = 0xED26FF3Au;
inline constexpr std::uint16_t kSparseMajorVersion = 1;
inline constexpr std::uint16_t kSparseMinorVersion = 0;
inline constexpr std::size_t kSparseHeaderSize = 28;
inline constexpr std::size_t kSparseChunkHeaderSize = 12;
// The data of a FILL or CRC32 chunk.
inline constexpr std::size_t kSparseValueSize = 4;

enum class SparseChunkType : std::uint16_t {
    Raw = 0xCAC1,
    Fill = 0xCAC2,
    DontCare = 0xCAC3,
    Crc32 = 0xCAC4,
};

// What Parse found wrong first, in the order of the fields.
enum class SparseHeaderCheck {
    Ok,
    TooShort,           // fewer than 28 bytes
    BadMagic,           // not 0xED26FF3A
    BadMajorVersion,    // not 1 (the minor version is not looked at)
    BadHeaderSize,      // not 28: chunks would start elsewhere
    BadChunkHeaderSize, // not 12: every chunk's data would shift
};

struct SparseHeader {
    std::uint32_t magic = kSparseMagic;
    std::uint16_t majorVersion = kSparseMajorVersion;
    std::uint16_t minorVersion = kSparseMinorVersion;
    std::uint16_t headerSize = kSparseHeaderSize;
    std::uint16_t chunkHeaderSize = kSparseChunkHeaderSize;
    std::uint32_t blockSize = 0;     // bytes per block
    std::uint32_t totalBlocks = 0;   // blocks of the expanded image
    std::uint32_t totalChunks = 0;   // chunks that follow
    std::uint32_t imageChecksum = 0; // CRC-32 of the expanded image, 0 when not given

    // Decodes the fields whenever 28 bytes are there, also when a check fails,
    // so a caller can name the wrong value.
    static SparseHeaderCheck Parse(std::span<const std::uint8_t> bytes, SparseHeader &header);

    std::array<std::uint8_t, kSparseHeaderSize> Encode() const;

    bool operator==(const SparseHeader &) const = default;
};

// True when the first four bytes are the sparse magic (fewer bytes: false).
bool HasSparseMagic(std::span<const std::uint8_t> firstBytes);

enum class SparseChunkCheck {
    Ok,
    TooShort,    // fewer than 12 bytes
    UnknownType, // none of the four chunk types
};

struct SparseChunkHeader {
    std::uint16_t type = 0;
    std::uint16_t reserved = 0;
    std::uint32_t blocks = 0;    // blocks of the expanded image it stands for
    std::uint32_t totalSize = 0; // header and data bytes, as the file claims

    // Decodes the fields whenever 12 bytes are there.
    static SparseChunkCheck Parse(std::span<const std::uint8_t> bytes, SparseChunkHeader &header);

    std::array<std::uint8_t, kSparseChunkHeaderSize> Encode() const;

    SparseChunkType Type() const { return static_cast<SparseChunkType>(type); }
    // Bytes of the expanded image (0 for CRC32, whatever its block count).
    std::uint64_t ExpandedLength(std::uint32_t blockSize) const;
    // Data bytes behind the header, taken from the type and block count (the
    // totalSize word is not trusted).
    std::uint64_t DataLength(std::uint32_t blockSize) const;

    bool operator==(const SparseChunkHeader &) const = default;
};

} // namespace vrdn::formats
