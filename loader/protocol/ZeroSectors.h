#pragma once
// Sectors of zeros, of whatever size the phone asks for; sent without
// progress reports.

#include <cstdint>
#include <memory>

#include "ProtocolLog.h"
#include "SectorSource.h"

namespace kestrant {

class ZeroSectors : public SectorSource {
public:
    ZeroSectors(uint32_t largestSector, const ProtocolLog &log) : largestSector_(largestSector), log_(log) {}

    int Prepare() override;
    int Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) override;

private:
    uint32_t largestSector_;
    const ProtocolLog &log_;
    std::unique_ptr<unsigned char[]> zeros_;
};

} // namespace kestrant
