#pragma once
// Builds Android sparse images in memory, well-formed or not, and the
// expanded image each stands for: for tests, benchmarks and the demo.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrdn::formats::testing {

class SparseImageWriter {
public:
    // A RAW chunk's data at its place in the expanded image.
    struct RawPiece {
        std::uint64_t flashOffset = 0;
        std::string data;
    };

    explicit SparseImageWriter(std::uint32_t blockSize = 4096);

    // Header fields, for malformed files. Larger header sizes are honoured:
    // the file header and every chunk header are padded with zeros to them.
    SparseImageWriter &Version(std::uint16_t major, std::uint16_t minor = 0);
    SparseImageWriter &HeaderSizes(std::uint16_t headerSize, std::uint16_t chunkHeaderSize);
    SparseImageWriter &ImageChecksum(std::uint32_t checksum);
    // Announce another chunk count than the chunks written.
    SparseImageWriter &AnnouncedChunks(std::uint32_t chunks);

    // RAW: `data`, whose length should be whole blocks (the block count is
    // the whole blocks in it).
    SparseImageWriter &Raw(std::string_view data);
    // FILL: `blocks` blocks of the 4-byte little-endian `value` repeated.
    SparseImageWriter &Fill(std::uint32_t blocks, std::uint32_t value);
    SparseImageWriter &DontCare(std::uint32_t blocks);
    // CRC32 of the expanded image so far.
    SparseImageWriter &Crc32();
    SparseImageWriter &Crc32(std::uint32_t value);
    // Any chunk as given, e.g. an unknown type or a RAW chunk whose block count
    // disagrees with its data; `totalSize` defaults to header plus data.
    SparseImageWriter &Chunk(std::uint16_t type, std::uint32_t blocks, std::string_view data,
                             std::optional<std::uint32_t> totalSize = std::nullopt);

    std::string Bytes() const;
    // The expanded image: RAW chunks give their data, FILL its value, CRC32
    // nothing, every other chunk zeros for its blocks.
    std::string Expanded() const;
    std::vector<RawPiece> RawPieces() const;
    std::uint32_t TotalBlocks() const;

private:
    struct Entry {
        std::uint16_t type;
        std::uint32_t blocks;
        std::string data;
        std::optional<std::uint32_t> totalSize;
    };

    std::uint32_t blockSize_;
    std::uint16_t major_ = 1;
    std::uint16_t minor_ = 0;
    std::uint16_t headerSize_ = 28;
    std::uint16_t chunkHeaderSize_ = 12;
    std::uint32_t checksum_ = 0;
    std::optional<std::uint32_t> announcedChunks_;
    std::vector<Entry> chunks_;
};

} // namespace vrdn::formats::testing
