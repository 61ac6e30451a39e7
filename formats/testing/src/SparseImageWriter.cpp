/*
 * Records chunks exactly as given and turns them into bytes only on request, so header fields and
 * chunk counts can be set in any order before output. Bytes encodes the file header and each chunk
 * header through SparseHeader and SparseChunkHeader and pads them to the configured sizes.
 * Expanded and RawPieces replay the same chunk list to give what a reader should reconstruct.
 * Crc32() without a value takes its checksum from the expanded image at the moment it is called.
 */
#include "vrdn/formats/testing/SparseImageWriter.h"

#include <algorithm>

#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/Crc32.h"
#include "vrdn/formats/SparseImage.h"

namespace vrdn::formats::testing {

namespace {

// The four little-endian bytes of a value, used as the payload of FILL and CRC32 chunks.
std::string Word(std::uint32_t value) {
    std::string bytes(4, '\0');
    StoreLe32(reinterpret_cast<std::uint8_t *>(bytes.data()), value);
    return bytes;
}

// Appends the encoded bytes and then zeros up to `size`. A size at or below N adds nothing, so a
// declared size smaller than the encoding still writes the whole encoding.
template <std::size_t N>
void AppendPadded(std::string &out, const std::array<std::uint8_t, N> &bytes, std::size_t size) {
    out.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    out.append(size > N ? size - N : 0, '\0');
}

} // namespace

SparseImageWriter::SparseImageWriter(std::uint32_t blockSize) : blockSize_(blockSize) {}

SparseImageWriter &SparseImageWriter::Version(std::uint16_t major, std::uint16_t minor) {
    major_ = major;
    minor_ = minor;
    return *this;
}

SparseImageWriter &SparseImageWriter::HeaderSizes(std::uint16_t headerSize, std::uint16_t chunkHeaderSize) {
    headerSize_ = headerSize;
    chunkHeaderSize_ = chunkHeaderSize;
    return *this;
}

SparseImageWriter &SparseImageWriter::ImageChecksum(std::uint32_t checksum) {
    checksum_ = checksum;
    return *this;
}

SparseImageWriter &SparseImageWriter::AnnouncedChunks(std::uint32_t chunks) {
    announcedChunks_ = chunks;
    return *this;
}

SparseImageWriter &SparseImageWriter::Raw(std::string_view data) {
    // The block count rounds down: 6000 bytes at 4096 give 1 block while all 6000 bytes are still
    // written. A zero block size gives 0 blocks instead of dividing.
    const std::uint32_t blocks = blockSize_ == 0 ? 0 : static_cast<std::uint32_t>(data.size() / blockSize_);
    return Chunk(static_cast<std::uint16_t>(SparseChunkType::Raw), blocks, data);
}

SparseImageWriter &SparseImageWriter::Fill(std::uint32_t blocks, std::uint32_t value) {
    return Chunk(static_cast<std::uint16_t>(SparseChunkType::Fill), blocks, Word(value));
}

SparseImageWriter &SparseImageWriter::DontCare(std::uint32_t blocks) {
    return Chunk(static_cast<std::uint16_t>(SparseChunkType::DontCare), blocks, {});
}

SparseImageWriter &SparseImageWriter::Crc32() {
    // Only chunks added so far are summed; chunks added later are outside this CRC.
    const std::string expanded = Expanded();
    return Crc32(formats::Crc32(reinterpret_cast<const std::uint8_t *>(expanded.data()), expanded.size()));
}

SparseImageWriter &SparseImageWriter::Crc32(std::uint32_t value) {
    return Chunk(static_cast<std::uint16_t>(SparseChunkType::Crc32), 0, Word(value));
}

SparseImageWriter &SparseImageWriter::Chunk(std::uint16_t type, std::uint32_t blocks, std::string_view data,
                                            std::optional<std::uint32_t> totalSize) {
    // No checks are made; the type, block count and data go out as given.
    chunks_.push_back({type, blocks, std::string(data), totalSize});
    return *this;
}

std::string SparseImageWriter::Bytes() const {
    SparseHeader header;
    header.majorVersion = major_;
    header.minorVersion = minor_;
    header.headerSize = headerSize_;
    header.chunkHeaderSize = chunkHeaderSize_;
    header.blockSize = blockSize_;
    header.totalBlocks = TotalBlocks();
    // An announced count replaces the real one, so a reader can be told of more or fewer chunks
    // than follow.
    header.totalChunks = announcedChunks_.value_or(static_cast<std::uint32_t>(chunks_.size()));
    header.imageChecksum = checksum_;
    std::string bytes;
    AppendPadded(bytes, header.Encode(), headerSize_);
    // AppendPadded never writes fewer bytes than the encoded chunk header, so taking the larger
    // size makes the default totalSize match the bytes written even when chunkHeaderSize_ is
    // smaller.
    const std::size_t chunkHeaderSize = std::max<std::size_t>(chunkHeaderSize_, kSparseChunkHeaderSize);
    for (const Entry &entry : chunks_) {
        SparseChunkHeader chunk;
        chunk.type = entry.type;
        chunk.blocks = entry.blocks;
        chunk.totalSize =
            entry.totalSize.value_or(static_cast<std::uint32_t>(chunkHeaderSize + entry.data.size()));
        AppendPadded(bytes, chunk.Encode(), chunkHeaderSize_);
        bytes += entry.data;
    }
    return bytes;
}

std::string SparseImageWriter::Expanded() const {
    std::string expanded;
    for (const Entry &entry : chunks_) {
        // For FILL, the value 0xAABBCCDD over one 4096-byte block repeats its four bytes 1024
        // times. RAW, below, gives its data whatever the block count says.
        const std::size_t length = std::size_t{entry.blocks} * blockSize_;
        switch (static_cast<SparseChunkType>(entry.type)) {
        case SparseChunkType::Raw:
            expanded += entry.data;
            break;
        case SparseChunkType::Fill:
            // FILL with empty data, possible through Chunk, expands to zeros. The loop below skips
            // it, since steps of zero bytes would never end.
            if (entry.data.empty()) {
                expanded.append(length, '\0');
            }
            // A data length that does not divide the chunk length is cut at the end: 3 data bytes
            // over 4 bytes give those 3 bytes and then the first one again.
            for (std::size_t at = 0; at < length && !entry.data.empty(); at += entry.data.size()) {
                expanded.append(entry.data, 0, std::min(entry.data.size(), length - at));
            }
            break;
        case SparseChunkType::Crc32:
            break;
        // DONT_CARE and unknown types both become zeros for their blocks.
        default:
            expanded.append(length, '\0');
            break;
        }
    }
    return expanded;
}

std::vector<SparseImageWriter::RawPiece> SparseImageWriter::RawPieces() const {
    std::vector<RawPiece> pieces;
    // The offset grows for every chunk except CRC32, by blocks times block size. It therefore
    // agrees with Expanded only while RAW data is whole blocks.
    std::uint64_t at = 0;
    for (const Entry &entry : chunks_) {
        if (entry.type == static_cast<std::uint16_t>(SparseChunkType::Raw)) {
            pieces.push_back({at, entry.data});
        }
        if (entry.type != static_cast<std::uint16_t>(SparseChunkType::Crc32)) {
            at += std::uint64_t{entry.blocks} * blockSize_;
        }
    }
    return pieces;
}

std::uint32_t SparseImageWriter::TotalBlocks() const {
    std::uint32_t blocks = 0;
    // Counts the blocks of every chunk, unknown types included; Bytes writes this sum into the
    // header.
    for (const Entry &entry : chunks_) {
        blocks += entry.blocks;
    }
    return blocks;
}

} // namespace vrdn::formats::testing
