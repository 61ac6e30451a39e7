#pragma once
// A small generator of Android sparse images for the tests, and the raw image
// each stands for.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrant_test {

struct SparseChunk {
    uint16_t type;
    uint32_t blocks;
    std::string data; // RAW: blocks x block size bytes; FILL, CRC32: 4 bytes
};

constexpr uint16_t kRaw = 0xCAC1;
constexpr uint16_t kFill = 0xCAC2;
constexpr uint16_t kDontCare = 0xCAC3;
constexpr uint16_t kCrc32 = 0xCAC4;

inline void PutLe(std::string &bytes, uint64_t value, int width) {
    for (int at = 0; at < width; ++at)
        bytes.push_back(static_cast<char>(value >> (8 * at)));
}

struct SparseHeader {
    uint16_t major = 1;
    uint16_t headerSize = 28;
    uint16_t chunkHeaderSize = 12;
    uint32_t blockSize = 4096;
};

inline std::string SparseImage(const std::vector<SparseChunk> &chunks, const SparseHeader &header = {}) {
    uint32_t blocks = 0;
    for (const SparseChunk &chunk : chunks)
        blocks += chunk.blocks;
    std::string bytes;
    PutLe(bytes, 0xED26FF3A, 4);
    PutLe(bytes, header.major, 2);
    PutLe(bytes, 0, 2);
    PutLe(bytes, header.headerSize, 2);
    PutLe(bytes, header.chunkHeaderSize, 2);
    PutLe(bytes, header.blockSize, 4);
    PutLe(bytes, blocks, 4);
    PutLe(bytes, chunks.size(), 4);
    PutLe(bytes, 0, 4);
    for (const SparseChunk &chunk : chunks) {
        PutLe(bytes, chunk.type, 2);
        PutLe(bytes, 0, 2);
        PutLe(bytes, chunk.blocks, 4);
        PutLe(bytes, 12 + chunk.data.size(), 4);
        bytes += chunk.data;
    }
    return bytes;
}

// The expanded image: DONT_CARE blocks read as zeros.
inline std::string RawOf(const std::vector<SparseChunk> &chunks, uint32_t blockSize = 4096) {
    std::string raw;
    for (const SparseChunk &chunk : chunks) {
        if (chunk.type == kRaw)
            raw += chunk.data;
        else
            raw.append(size_t{chunk.blocks} * blockSize, '\0');
    }
    return raw;
}

} // namespace kestrant_test
