#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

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

    // Opens an existing file for reading (mode "r", "rb" or "rb+") without
    // blocking and only when it is a regular file: a FIFO or a device must
    // never hang a tool, nor a folder pass for an empty image. Otherwise an
    // empty object, errno EISDIR for a folder and EINVAL for anything else,
    // and `*notRegular` (when given) true.
    static StdioFile OpenInput(const std::string &path, const char *mode = "rb", bool *notRegular = nullptr);

    // What CreateOutput does with a symbolic link at the name.
    enum class AtLink { Refuse, Replace };

    // Creates or empties a regular file for writing ("w" or "wb") without
    // following a link at the name and without blocking: a link planted
    // there must not lead the write outside the folder, nor a FIFO hang the
    // tool. A link is refused (errno ELOOP) or, with AtLink::Replace, removed
    // and a new file made in its place; anything else that is not a regular
    // file is refused (errno EISDIR for a folder, EINVAL otherwise).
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
