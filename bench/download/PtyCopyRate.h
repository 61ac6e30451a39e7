#pragma once
// The raw copy rate of a pseudo-terminal: the byte count written in 32 KiB
// pieces to the raw-mode slave by one thread, read from the master in 64 KiB
// pieces by another, the direction of a download.

#include <cstdint>

namespace usbbench {

// Seconds for bytes; negative when no pty can be had.
double PtyCopySeconds(uint64_t bytes);

} // namespace usbbench
