/*
 * Hands out one zero-filled buffer, allocated once in Prepare, as every sector. Prepare must
 * succeed before Next, whose length is the requested size.
 */
#include "ZeroSectors.h"

#include "FlashLoaderCodes.h"
#include "VrdnKestrantSupport.h"

namespace kestrant {

int ZeroSectors::Prepare() {
    zeros_ = AllocateBuffer(largestSector_);
    return zeros_ ? flashloader::kOk : flashloader::kNoMemory;
}

int ZeroSectors::Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) {
    PROTOCOL_LOG(log_, kSeverityInfo, "DownloadBuffer: Filling zero data.");
    data = zeros_.get();
    length = size;
    progress = false;
    return flashloader::kOk;
}

} // namespace kestrant
