#pragma once
// The runs of an Android sparse image: where each run of RAW chunks goes and
// the file ranges it is made of. DONT_CARE chunks end a run; other chunk
// kinds are refused.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ProtocolLog.h"

namespace kestrant {

// A range of the image file, end exclusive.
struct SparsePiece {
    uint64_t start = 0;
    uint64_t end = 0;
};
// One run of a sparse image: where it goes and the file ranges it is made of.
struct SparseRun {
    uint64_t address = 0;
    uint64_t length = 0;
    std::vector<SparsePiece> pieces;
};

class SparseRuns {
public:
    explicit SparseRuns(const ProtocolLog &log) : log_(log) {}

    // Reads the image from the file's current position; the first block goes
    // to address. kOk, kFileFailed, kBadImage, or kRefused for a run that
    // does not fit a start request.
    int Read(std::FILE *file, uint64_t address);

    const std::vector<SparseRun> &Runs() const { return runs_; }

private:
    const ProtocolLog &log_;
    std::vector<SparseRun> runs_;
};

} // namespace kestrant
