/*
 * Parses an Android sparse image into runs of RAW chunks, each with the device address it starts
 * at and the file ranges of its data. Chunk headers are read in order, and RAW data is skipped
 * over once its range is noted. A DONT_CARE chunk closes the current run, and every chunk moves
 * the output address on by its block count times the block size.
 */
#include "SparseRuns.h"

#include "FlashLoaderCodes.h"
#include "VrdnKestrantSupport.h"
#include "vrdn/formats/SparseImage.h"

namespace kestrant {
namespace {
using vrdn::formats::kSparseChunkHeaderSize;
using vrdn::formats::kSparseHeaderSize;
// A run's length goes out in 32 bits.
constexpr uint64_t kLargestRun = 0xFFFFFFFF;
} // namespace

int SparseRuns::Read(std::FILE *file, uint64_t address) {
    runs_.clear();
    unsigned char header[kSparseHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        PROTOCOL_LOG(log_, kSeverityFatal, "The ext4 image read fail.");
        return flashloader::kFileFailed;
    }
    // Header sizes other than the ones read here would shift every chunk.
    vrdn::formats::SparseHeader fields;
    if (vrdn::formats::SparseHeader::Parse(header, fields) != vrdn::formats::SparseHeaderCheck::Ok) {
        PROTOCOL_LOG(log_, kSeverityFatal, "The ext4 image header error.");
        return flashloader::kBadImage;
    }
    PROTOCOL_LOG(log_, kSeverityInfo, "Flashing Sparse Image");
    const uint64_t blockSize = fields.blockSize;
    const uint32_t chunks = fields.totalChunks;
    uint64_t output = address;
    // From here on runs_ holds at least one run; the last may have no pieces when the image ends
    // with DONT_CARE or has no chunks.
    runs_.emplace_back();
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        unsigned char bytes[kSparseChunkHeaderSize];
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
            PROTOCOL_LOG(log_, kSeverityFatal, "The ext4 image CH read fail.");
            return flashloader::kFileFailed;
        }
        const uint64_t data = FilePosition(file);
        // Only RAW and DONT_CARE chunks are sent; the type is checked below.
        vrdn::formats::SparseChunkHeader chunkHeader;
        vrdn::formats::SparseChunkHeader::Parse(bytes, chunkHeader);
        const uint64_t length = uint64_t{chunkHeader.blocks} * blockSize;
        switch (chunkHeader.Type()) {
        case vrdn::formats::SparseChunkType::Raw: {
            SparseRun &run = runs_.back();
            if (run.pieces.empty())
                run.address = output;
            run.pieces.push_back({data, data + length});
            run.length += length;
            SeekOrReport(file, data + length);
            break;
        }
        case vrdn::formats::SparseChunkType::DontCare:
            // Only a run with pieces is closed, so several DONT_CARE chunks in a row leave no
            // empty runs between them.
            if (!runs_.back().pieces.empty())
                runs_.emplace_back();
            break;
        default:
            PROTOCOL_LOG(log_, kSeverityFatal, "FAIL unknown chunk type in sparse image");
            return flashloader::kBadImage;
        }
        // With 4096-byte blocks from address 0x1000, a RAW chunk of 2 blocks makes a run at 0x1000
        // of 0x2000 bytes. A DONT_CARE block then moves output to 0x4000, and the next RAW run
        // starts there.
        output += length;
    }
    // A run's length goes out in 32 bits: refuse before anything is sent.
    for (const SparseRun &run : runs_) {
        if (run.length > kLargestRun) {
            PROTOCOL_LOG(log_, kSeverityError,
                         "Updater: sparse run of 0x%llx bytes does not fit the start request.",
                         static_cast<unsigned long long>(run.length));
            return flashloader::kRefused;
        }
    }
    return flashloader::kOk;
}

} // namespace kestrant
