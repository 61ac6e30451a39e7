/*
 * Decodes and encodes the little-endian file header and chunk headers of Android sparse images.
 * Parse fills every field before validating, so callers see the decoded values even when a check
 * fails. Header checks run magic, major version, header size and chunk header size in that order
 * and return the first failure. Chunk parsing accepts only the four known types. ExpandedLength
 * and DataLength give, for one chunk, its bytes in the expanded image and the bytes that follow
 * its header in the file; SparseImageReader steps through chunks with both.
 */
#include "vrdn/formats/SparseImage.h"

#include "vrdn/formats/ByteOrder.h"

namespace vrdn::formats {

namespace {
// Offsets in the file header; the magic sits at 0.
constexpr std::size_t kMajorAt = 4;
constexpr std::size_t kMinorAt = 6;
constexpr std::size_t kHeaderSizeAt = 8;
constexpr std::size_t kChunkHeaderSizeAt = 10;
constexpr std::size_t kBlockSizeAt = 12;
constexpr std::size_t kTotalBlocksAt = 16;
constexpr std::size_t kTotalChunksAt = 20;
constexpr std::size_t kChecksumAt = 24;
// Offsets in the chunk header; the type sits at 0.
constexpr std::size_t kReservedAt = 2;
constexpr std::size_t kBlocksAt = 4;
constexpr std::size_t kTotalSizeAt = 8;
} // namespace

SparseHeaderCheck SparseHeader::Parse(std::span<const std::uint8_t> bytes, SparseHeader &header) {
    // On this refusal `header` is left untouched.
    if (bytes.size() < kSparseHeaderSize) {
        return SparseHeaderCheck::TooShort;
    }
    const std::uint8_t *p = bytes.data();
    header.magic = LoadLe32(p);
    header.majorVersion = LoadLe16(p + kMajorAt);
    header.minorVersion = LoadLe16(p + kMinorAt);
    header.headerSize = LoadLe16(p + kHeaderSizeAt);
    header.chunkHeaderSize = LoadLe16(p + kChunkHeaderSizeAt);
    header.blockSize = LoadLe32(p + kBlockSizeAt);
    header.totalBlocks = LoadLe32(p + kTotalBlocksAt);
    header.totalChunks = LoadLe32(p + kTotalChunksAt);
    header.imageChecksum = LoadLe32(p + kChecksumAt);
    // Minor version, block size, totals and checksum are not validated; a block size of 0 makes
    // every chunk's expanded length 0.
    if (header.magic != kSparseMagic) {
        return SparseHeaderCheck::BadMagic;
    }
    if (header.majorVersion != kSparseMajorVersion) {
        return SparseHeaderCheck::BadMajorVersion;
    }
    if (header.headerSize != kSparseHeaderSize) {
        return SparseHeaderCheck::BadHeaderSize;
    }
    if (header.chunkHeaderSize != kSparseChunkHeaderSize) {
        return SparseHeaderCheck::BadChunkHeaderSize;
    }
    return SparseHeaderCheck::Ok;
}

// Writes each field at the offset Parse reads it from, without validation, so malformed headers
// can be produced and read back.
std::array<std::uint8_t, kSparseHeaderSize> SparseHeader::Encode() const {
    std::array<std::uint8_t, kSparseHeaderSize> out{};
    std::uint8_t *p = out.data();
    StoreLe32(p, magic);
    StoreLe16(p + kMajorAt, majorVersion);
    StoreLe16(p + kMinorAt, minorVersion);
    StoreLe16(p + kHeaderSizeAt, headerSize);
    StoreLe16(p + kChunkHeaderSizeAt, chunkHeaderSize);
    StoreLe32(p + kBlockSizeAt, blockSize);
    StoreLe32(p + kTotalBlocksAt, totalBlocks);
    StoreLe32(p + kTotalChunksAt, totalChunks);
    StoreLe32(p + kChecksumAt, imageChecksum);
    return out;
}

// Reads only the first four bytes and needs at least that many.
bool HasSparseMagic(std::span<const std::uint8_t> firstBytes) {
    return firstBytes.size() >= sizeof(kSparseMagic) && LoadLe32(firstBytes.data()) == kSparseMagic;
}

SparseChunkCheck SparseChunkHeader::Parse(std::span<const std::uint8_t> bytes, SparseChunkHeader &header) {
    if (bytes.size() < kSparseChunkHeaderSize) {
        return SparseChunkCheck::TooShort;
    }
    const std::uint8_t *p = bytes.data();
    header.type = LoadLe16(p);
    header.reserved = LoadLe16(p + kReservedAt);
    header.blocks = LoadLe32(p + kBlocksAt);
    header.totalSize = LoadLe32(p + kTotalSizeAt);
    // A type matching none of the four cases leaves the switch and becomes UnknownType; the
    // decoded fields stay in `header` either way.
    switch (header.Type()) {
    case SparseChunkType::Raw:
    case SparseChunkType::Fill:
    case SparseChunkType::DontCare:
    case SparseChunkType::Crc32:
        return SparseChunkCheck::Ok;
    }
    return SparseChunkCheck::UnknownType;
}

std::array<std::uint8_t, kSparseChunkHeaderSize> SparseChunkHeader::Encode() const {
    std::array<std::uint8_t, kSparseChunkHeaderSize> out{};
    StoreLe16(out.data(), type);
    StoreLe16(out.data() + kReservedAt, reserved);
    StoreLe32(out.data() + kBlocksAt, blocks);
    StoreLe32(out.data() + kTotalSizeAt, totalSize);
    return out;
}

// CRC32 chunks add nothing to the expanded image. Other chunks cover blocks times blockSize in 64
// bits: 0x100000 blocks of 4096 bytes give 0x100000000, which does not fit in 32 bits.
std::uint64_t SparseChunkHeader::ExpandedLength(std::uint32_t blockSize) const {
    return Type() == SparseChunkType::Crc32 ? 0 : std::uint64_t{blocks} * blockSize;
}

// RAW carries all its blocks of data, FILL and CRC32 carry one kSparseValueSize value, and
// DONT_CARE and unknown types carry nothing. totalSize is not consulted here.
std::uint64_t SparseChunkHeader::DataLength(std::uint32_t blockSize) const {
    switch (Type()) {
    case SparseChunkType::Raw:
        return std::uint64_t{blocks} * blockSize;
    case SparseChunkType::Fill:
    case SparseChunkType::Crc32:
        return kSparseValueSize;
    case SparseChunkType::DontCare:
        break;
    }
    return 0;
}

} // namespace vrdn::formats
