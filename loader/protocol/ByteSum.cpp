#include "ByteSum.h"

#include <algorithm>
#include <cstring>

namespace kestrant {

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

} // namespace kestrant
