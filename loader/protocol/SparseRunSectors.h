#pragma once
// The sectors of one run of a sparse image: its RAW pieces read one after the
// other as if the chunk headers between them were not there.

#include "FileSectors.h"
#include "SparseRuns.h"

namespace kestrant {

class SparseRunSectors : public FileSectors {
public:
    // The run must have a piece; reading starts at the first.
    SparseRunSectors(std::FILE *file, const SparseRun &run, uint32_t largestSector, const ProtocolLog &log);

    // Reads size bytes of the run from position on (a place in one of its
    // pieces) and moves position past them; report logs why a read failed.
    static bool ReadRun(std::FILE *file, const SparseRun *run, uint64_t &position, unsigned char *buffer,
                        uint32_t size, bool report, const ProtocolLog &log);

protected:
    bool ReadAt(uint64_t &position, unsigned char *buffer, uint32_t size, bool report) override;

private:
    const SparseRun &run_;
};

} // namespace kestrant
