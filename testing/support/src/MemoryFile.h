#pragma once
#include <string>

namespace vrdn::testing {

// An anonymous in-memory file (close-on-exec), closed with the object.
class MemoryFile {
public:
    explicit MemoryFile(const char *name);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    int Fd() const { return fd_; }
    // Writes bytes and rewinds, so a reader starts at the first.
    void Fill(const std::string &bytes) const;
    // Everything in the file, whatever the file position.
    std::string Text() const;

private:
    int fd_;
};

} // namespace vrdn::testing
