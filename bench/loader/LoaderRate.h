#pragma once
// Downloads by VrdnKestrant over the port library's serial port to the
// simulated flash loader on a pty, timed from the call to its result.

#include <cstddef>
#include <string>

namespace bench {

struct DownloadRun {
    double seconds = -1;
    int result = -1;
    bool identical = false; // the phone's flash holds what was sent
};

// A raw image (kind 2) of size bytes, sectors of 0x84000.
DownloadRun RawImageDownload(size_t size);
// A sparse image whose RAW payload is size bytes in several runs.
DownloadRun SparseImageDownload(size_t size);

} // namespace bench
