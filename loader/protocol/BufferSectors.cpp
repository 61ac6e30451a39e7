/*
 * Hands out consecutive slices of the caller's buffer, each one at most the requested size.
 */
#include "BufferSectors.h"

#include "FlashLoaderCodes.h"
#include <algorithm>

namespace kestrant {

int BufferSectors::Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) {
    PROTOCOL_LOG(log_, kSeverityVerbose, "%s", "DownloadBuffer: sending the image data.");
    // The last slice is cut short: with size_ 10, offset_ 8 and a request of 4, the length is 2.
    length = static_cast<uint32_t>(std::min<uint64_t>(size, size_ - offset_));
    data = buffer_ + offset_;
    offset_ += length;
    progress = true;
    return flashloader::kOk;
}

} // namespace kestrant
