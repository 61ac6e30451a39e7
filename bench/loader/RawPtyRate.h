#pragma once
// The raw rate of a pseudo-terminal: bytes written in 64 KiB calls by one
// thread into the raw-mode terminal side, read and dropped by another on the
// master side, the same way round as a download.

#include <cstddef>

namespace bench {

// Seconds for size bytes; negative when the pty cannot be had.
double RawPtySeconds(size_t size);

} // namespace bench
