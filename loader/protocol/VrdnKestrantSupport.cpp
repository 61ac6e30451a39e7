#include "VrdnKestrantSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "TestSeams.h"

namespace kestrant {

FilePtr OpenForRead(const char *path) { return FilePtr(path ? std::fopen(path, "rb") : nullptr); }

uint64_t FileLength(std::FILE *file) {
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0 || end < 0)
        return 0;
    return static_cast<uint64_t>(end);
}

void SeekOrReport(std::FILE *file, uint64_t position) {
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0)
        std::fprintf(stderr, "fsetpos error: %s\n", std::strerror(errno));
}

uint64_t FilePosition(std::FILE *file) {
    const off_t position = ftello(file);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

std::unique_ptr<unsigned char[]> AllocateBuffer(size_t bytes) {
    if (seams::AllocationFails(bytes))
        return nullptr;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
    if (buffer)
        std::memset(buffer.get(), 0, bytes);
    return buffer;
}

uint32_t Sum8(const unsigned char *data, size_t size) {
    // Eight bytes at a time: two per 16-bit lane, folded before a lane can
    // overflow (128 words add at most 65280 to a lane).
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    constexpr size_t kWordsPerFold = 128;
    uint64_t total = 0;
    size_t at = 0;
    while (size - at >= 8) {
        const size_t end = at + std::min((size - at) / 8, kWordsPerFold) * 8;
        uint64_t lanes = 0;
        for (; at < end; at += 8) {
            uint64_t word;
            std::memcpy(&word, data + at, sizeof word);
            lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
        }
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; at < size; ++at)
        total += data[at];
    return static_cast<uint32_t>(total & 0xFF);
}

uint64_t ParseHex(const char *text) { return text ? std::strtoull(text, nullptr, 16) : 0; }

} // namespace kestrant
