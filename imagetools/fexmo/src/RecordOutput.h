#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

namespace vrdn::fexmo {

// The records of a flash image file on their way out: each record is built in
// a slot of one output block, and full blocks go to the file in one write.
// Records are read straight into their slot, so no byte is copied on the way.
class RecordOutput {
public:
    // `file` should be unbuffered: the block is the buffer.
    RecordOutput(std::FILE *file, std::size_t recordSize);

    // The slot for the next record; it stays the same until Commit.
    std::span<std::uint8_t> Slot();

    // The slot's record is complete; a full block is written. False when the
    // write fails.
    bool Commit();

    // Writes the complete records still held. False when the write fails.
    bool Flush();

private:
    static constexpr std::size_t kBlockSize = 1024 * 1024;

    std::FILE *file_;
    std::size_t recordSize_;
    std::size_t capacity_; // whole records per block, at least one
    std::unique_ptr<std::uint8_t[]> block_;
    std::size_t used_ = 0; // bytes of complete records in the block
};

} // namespace vrdn::fexmo
