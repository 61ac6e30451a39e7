/*
 * Walks a sparse image chunk by chunk through a ReadAt callback and reports each chunk as a run,
 * with its place in the file and in the expanded image. Start must come first: it resets the
 * positions and parses the file header. Each Next then reads one chunk header and advances both
 * positions, until totalChunks chunks have been read. The first failure is kept in status_, so
 * later Next calls return it again without reading.
 */
#include "vrdn/formats/SparseImageReader.h"

#include <array>
#include <utility>

namespace vrdn::formats {

SparseImageReader::SparseImageReader(ReadAt read) : read_(std::move(read)) {}

SparseImageReader::Status SparseImageReader::Start() {
    chunksRead_ = 0;
    // Parse refuses any other header size, so the first chunk header always follows at
    // kSparseHeaderSize.
    filePosition_ = kSparseHeaderSize;
    flashPosition_ = 0;
    std::array<std::uint8_t, kSparseHeaderSize> bytes{};
    if (!read_(0, bytes)) {
        // A failed header read is recorded as TooShort in headerCheck_.
        headerCheck_ = SparseHeaderCheck::TooShort;
        return status_ = Status::HeaderReadFailed;
    }
    headerCheck_ = SparseHeader::Parse(bytes, header_);
    return status_ = headerCheck_ == SparseHeaderCheck::Ok ? Status::Ok : Status::BadHeader;
}

SparseImageReader::Status SparseImageReader::Next(SparseRun &run) {
    if (status_ != Status::Ok) {
        return status_;
    }
    // status_ is left Ok, so every later call returns End again.
    if (chunksRead_ == header_.totalChunks) {
        return Status::End;
    }
    std::array<std::uint8_t, kSparseChunkHeaderSize> bytes{};
    if (!read_(filePosition_, bytes)) {
        return status_ = Status::ChunkHeaderReadFailed;
    }
    // Only the type is checked; the chunk's totalSize is not compared with the length stepped over
    // below.
    if (SparseChunkHeader::Parse(bytes, chunk_) != SparseChunkCheck::Ok) {
        return status_ = Status::UnknownChunkType;
    }
    run.kind = chunk_.Type();
    run.flashOffset = flashPosition_;
    run.length = chunk_.ExpandedLength(header_.blockSize);
    // Example with the standard 28-byte header and 12-byte chunk header and 4096-byte blocks: a
    // 2-block RAW chunk at 28 has its data at 40, the next header is at 8232, and the flash
    // position grows by 8192.
    run.fileOffset = filePosition_ + kSparseChunkHeaderSize;
    run.blocks = chunk_.blocks;
    filePosition_ = run.fileOffset + chunk_.DataLength(header_.blockSize);
    flashPosition_ += run.length;
    ++chunksRead_;
    return Status::Ok;
}

} // namespace vrdn::formats
