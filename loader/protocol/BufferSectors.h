#pragma once
// Sectors taken from the caller's buffer, each from where the last one ended.

#include <cstdint>

#include "FlashLoaderCodes.h"
#include "ProtocolLog.h"
#include "SectorSource.h"

namespace kestrant {

class BufferSectors : public SectorSource {
public:
    BufferSectors(const unsigned char *buffer, uint64_t size, const ProtocolLog &log)
        : buffer_(buffer), size_(size), log_(log) {}

    int Prepare() override { return flashloader::kOk; }
    int Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) override;

    uint64_t Offset() const { return offset_; }

private:
    const unsigned char *buffer_;
    uint64_t size_;
    const ProtocolLog &log_;
    uint64_t offset_ = 0;
};

} // namespace kestrant
