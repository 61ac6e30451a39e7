#pragma once
// How the readers of formats/ get their bytes: the caller reads, from a file,
// a port or memory; formats/ itself never touches the system.

#include <cstdint>
#include <functional>
#include <span>

namespace vrdn::formats {

// Fills all of `out` from `offset` on; false when that many bytes are not there
// (or the read failed).
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// A ReadAt over bytes in memory; `bytes` must outlive it.
ReadAt ReadFromMemory(std::span<const std::uint8_t> bytes);

} // namespace vrdn::formats
