/*
 * Redirects a descriptor into a memory file. The constructor keeps a copy of the descriptor above
 * the standard three and points the descriptor at the memory file. Text reads what has arrived so
 * far, and the destructor points the descriptor back. Each step first flushes stdio, so buffered
 * output lands on the side it was written for.
 */
#include "vrdn/testing/DescriptorCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "MemoryFile.h"

namespace vrdn::testing {

namespace {

// The lowest descriptor a saved copy may take: never one of the standard three.
constexpr int kFirstFreeDescriptor = 3;

} // namespace

DescriptorCapture::DescriptorCapture(int fd)
    : fd_(fd), memory_(std::make_unique<MemoryFile>("vrdn-capture")) {
    std::fflush(nullptr);
    saved_ = fcntl(fd_, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    if (saved_ < 0 || dup2(memory_->Fd(), fd_) < 0) {
        if (saved_ >= 0)
            close(saved_);
        throw std::runtime_error("cannot capture descriptor " + std::to_string(fd));
    }
}

DescriptorCapture::~DescriptorCapture() {
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
}

std::string DescriptorCapture::Text() const {
    std::fflush(nullptr);
    return memory_->Text();
}

} // namespace vrdn::testing
