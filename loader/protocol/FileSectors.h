#pragma once
// Sectors read from an image file, each from where the last one ended: the
// source carries its own read position. While the phone takes in a sector,
// the next one of the same size is read ahead into the same buffer.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "ProtocolLog.h"
#include "SectorSource.h"

namespace kestrant {

class FileSectors : public SectorSource {
public:
    // transfer bytes from start on; the buffer holds the largest sector.
    FileSectors(std::FILE *file, uint64_t start, uint64_t transfer, uint32_t largestSector,
                const ProtocolLog &log);

    int Prepare() override;
    int Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) override;
    void ReadAhead(uint32_t size) override;

    // Where the next sector is read from.
    uint64_t Position() const { return position_; }

protected:
    // Reads size bytes from position on and moves position past them; report
    // logs why a read failed. The plain file is read straight through.
    virtual bool ReadAt(uint64_t &position, unsigned char *buffer, uint32_t size, bool report);

    std::FILE *File() const { return file_; }
    const ProtocolLog &Log() const { return log_; }

private:
    std::FILE *file_;
    uint64_t position_;
    // Bytes of the transfer not sent yet: a phone asks for the last, short
    // sector by what is left.
    uint64_t left_;
    uint32_t largestSector_;
    const ProtocolLog &log_;
    std::unique_ptr<unsigned char[]> buffer_;
    // A sector read ahead from aheadFrom_; the file goes on at aheadTo_.
    uint32_t aheadSize_ = 0;
    uint64_t aheadFrom_ = 0;
    uint64_t aheadTo_ = 0;
};

} // namespace kestrant
