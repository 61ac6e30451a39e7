/*
 * Sends descriptor 2 into a memfd while the object lives. A duplicate of the old stderr is kept
 * and put back on destruction. Text reads everything captured so far.
 */
#include "vrdn/testing/StderrCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace vrdn::testing {

StderrCapture::StderrCapture() {
    // Flushing before each switch keeps stdio text written earlier out of the capture, and
    // captured text out of the restored stderr.
    std::fflush(stderr);
    memory_ = memfd_create("vrdn-stderr", MFD_CLOEXEC);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (memory_ < 0 || saved_ < 0 || dup2(memory_, STDERR_FILENO) < 0)
        throw std::runtime_error("cannot capture stderr");
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(memory_);
}

std::string StderrCapture::Text() const {
    std::fflush(stderr);
    std::string out;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(memory_, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return out;
}

} // namespace vrdn::testing
