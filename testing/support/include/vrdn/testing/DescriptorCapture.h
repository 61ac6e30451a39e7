#pragma once
#include <memory>
#include <string>

namespace vrdn::testing {

class MemoryFile;

// Sends one of the process's descriptors (stdout, stderr or any other) into
// memory until it goes out of scope; stdio's buffers are flushed on both
// sides, so stdio and stream output land in order.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int fd);
    ~DescriptorCapture();
    DescriptorCapture(const DescriptorCapture &) = delete;
    DescriptorCapture &operator=(const DescriptorCapture &) = delete;

    // Everything written to the descriptor so far.
    std::string Text() const;

private:
    int fd_;
    int saved_ = -1;
    std::unique_ptr<MemoryFile> memory_;
};

} // namespace vrdn::testing
