/*
 * Gathers fixed-size records in one block and writes the block whole when it is full or when Flush
 * is called. Slot hands out the next free record and Commit claims it.
 */
#include "RecordOutput.h"

#include "imagetools/FileIo.h"

#include <algorithm>
#include <utility>

namespace vrdn::fexmo {

RecordOutput::RecordOutput(std::FILE *file, std::size_t recordSize)
    : file_(file), recordSize_(recordSize), capacity_(std::max<std::size_t>(1, kBlockSize / recordSize)),
      block_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_ * recordSize)) {}

std::span<std::uint8_t> RecordOutput::Slot() { return {block_.get() + used_, recordSize_}; }

bool RecordOutput::Commit() {
    used_ += recordSize_;
    // Writes only once the block is full, since the || skips Flush otherwise.
    return used_ < capacity_ * recordSize_ || Flush();
}

bool RecordOutput::Flush() {
    const std::size_t size = std::exchange(used_, 0);
    return imagetools::WriteAll(file_, block_.get(), size);
}

} // namespace vrdn::fexmo
