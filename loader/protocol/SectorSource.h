#pragma once
// Where the sector loop takes the bytes of each sector from: a file, a run
// of a sparse image, a buffer, or zeros.

#include <cstdint>

namespace kestrant {

class SectorSource {
public:
    virtual ~SectorSource() = default;
    // At the first FP_ImageOK: kOk, or kNoMemory when its buffer cannot be had.
    virtual int Prepare() = 0;
    // The bytes of the next sector of size bytes: kOk, or kTransferFailed.
    virtual int Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) = 0;
    // After a sector went out: the source may get the next one of this
    // size ready, quietly; Next decides whether it is the one asked for.
    virtual void ReadAhead(uint32_t /*size*/) {}
};

} // namespace kestrant
