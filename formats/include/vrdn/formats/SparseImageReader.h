#pragma once
// Walks the chunks of a sparse image and hands out one run per chunk: where
// it lands in the expanded image and where its data sit in the file. It reads
// only the file header and the chunk headers, never the data, so a caller
// can stream RAW data straight from the file and decide itself which chunk
// types it takes.

#include <cstdint>

#include "vrdn/formats/ReadAt.h"
#include "vrdn/formats/SparseImage.h"

namespace vrdn::formats {

struct SparseRun {
    SparseChunkType kind = SparseChunkType::Raw;
    std::uint64_t flashOffset = 0; // offset in the expanded image
    std::uint64_t length = 0;      // bytes of the expanded image (0 for CRC32)
    std::uint64_t fileOffset = 0;  // RAW: first data byte; FILL, CRC32: the 4-byte value; DONT_CARE: no data
    std::uint32_t blocks = 0;      // the chunk's block count as written

    bool operator==(const SparseRun &) const = default;
};

class SparseImageReader {
public:
    enum class Status {
        Ok,                    // Start: header good; Next: a run was handed out
        End,                   // Next: every announced chunk has been handed out
        HeaderReadFailed,      // the 28 header bytes are not there
        BadHeader,             // HeaderCheck() tells which field
        ChunkHeaderReadFailed, // a chunk header is not there (the file is cut short)
        UnknownChunkType,      // Chunk() holds the header with the unknown type
    };

    explicit SparseImageReader(ReadAt read);

    // Reads and checks the file header; call once before Next.
    Status Start();
    // The next chunk as a run. After a failure it keeps returning that failure.
    Status Next(SparseRun &run);

    const SparseHeader &Header() const { return header_; }
    SparseHeaderCheck HeaderCheck() const { return headerCheck_; }
    // The header of the chunk read last.
    const SparseChunkHeader &Chunk() const { return chunk_; }
    // Chunks handed out so far.
    std::uint32_t ChunksRead() const { return chunksRead_; }

private:
    ReadAt read_;
    SparseHeader header_;
    SparseHeaderCheck headerCheck_ = SparseHeaderCheck::TooShort;
    SparseChunkHeader chunk_;
    Status status_ = Status::HeaderReadFailed;
    std::uint32_t chunksRead_ = 0;
    std::uint64_t filePosition_ = kSparseHeaderSize;
    std::uint64_t flashPosition_ = 0;
};

} // namespace vrdn::formats
