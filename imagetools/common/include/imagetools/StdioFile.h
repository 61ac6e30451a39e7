#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "vrdn/platform/file.h"

namespace vrdn::imagetools {

// An owned stdio stream. Close() reports what stdio may only tell at the
// last flush; the destructor closes quietly.
class StdioFile {
public:
    StdioFile() = default;
    ~StdioFile();
    StdioFile(StdioFile &&other) noexcept;
    StdioFile &operator=(StdioFile &&other) noexcept;
    StdioFile(const StdioFile &) = delete;
    StdioFile &operator=(const StdioFile &) = delete;

    // An empty object when fopen fails (errno tells why).
    static StdioFile Open(const std::string &path, const char *mode);

    // Opens an existing regular file without blocking (mode "r", "rb" or
    // "rb+"); see platform::OpenRegularFile.
    static StdioFile OpenInput(const std::string &path, const char *mode = "rb", bool *notRegular = nullptr);

    using AtLink = platform::AtLink;

    // Creates or empties a regular file ("w" or "wb") without following a
    // link at the name and without blocking; see platform::CreateRegularFile.
    static StdioFile CreateOutput(const std::string &path, const char *mode = "wb",
                                  AtLink atLink = AtLink::Refuse);

    std::FILE *get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

    // Gives the stream a buffer of its own of `size` bytes; call before the
    // first read or write. Large buffers turn many record-sized reads and
    // writes into few system calls.
    void UseBuffer(std::size_t size);

    // False when an earlier write, the last flush or the close failed.
    bool Close();

private:
    explicit StdioFile(std::FILE *file) : file_(file) {}
    std::unique_ptr<char[]> buffer_; // outlives the stream: closed first
    std::FILE *file_ = nullptr;
};

} // namespace vrdn::imagetools
