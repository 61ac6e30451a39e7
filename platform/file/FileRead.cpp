// Whole and ranged file reads with 64-bit offsets.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace vrdn::platform {

namespace {

constexpr size_t kReadChunk = 16384;

// Owns a descriptor opened for one read, and what fstat said of it.
class ReadFd {
public:
    explicit ReadFd(const std::filesystem::path &file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            status_ = errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
        else if (::fstat(fd_, &stat_) != 0)
            status_ = FileReadStatus::Failed;
    }
    ~ReadFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadFd(const ReadFd &) = delete;
    ReadFd &operator=(const ReadFd &) = delete;

    FileReadStatus Status() const { return status_; }
    int Get() const { return fd_; }
    // The size of a regular file; none for others (those under /proc tell none).
    std::optional<uint64_t> Size() const {
        if (!S_ISREG(stat_.st_mode))
            return std::nullopt;
        return static_cast<uint64_t>(stat_.st_size);
    }
    // length, cut to what a regular file holds from offset on.
    size_t Available(uint64_t offset, size_t length) const {
        std::optional<uint64_t> size = Size();
        if (!size)
            return length;
        uint64_t left = offset < *size ? *size - offset : 0;
        return left < length ? static_cast<size_t>(left) : length;
    }

private:
    int fd_;
    FileReadStatus status_ = FileReadStatus::Ok;
    struct stat stat_ {};
};

} // namespace

int64_t ReadAt(int fd, uint64_t offset, void *buffer, size_t size) {
    constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > kMaxOffset) {
        errno = EINVAL;
        return -1;
    }
    char *next = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < size) {
        uint64_t at = offset + done;
        if (at > kMaxOffset)
            break;
        ssize_t n = ::pread(fd, next + done, size - done, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

FileReadStatus ReadWholeFile(const std::filesystem::path &file, std::string &out, uint64_t maxSize) {
    out.clear();
    ReadFd fd(file);
    if (fd.Status() != FileReadStatus::Ok)
        return fd.Status();
    // Without a known size the bound is checked while reading.
    if (std::optional<uint64_t> size = fd.Size()) {
        if (*size > maxSize)
            return FileReadStatus::TooLarge;
        out.reserve(static_cast<size_t>(*size));
    }
    char buffer[kReadChunk];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return FileReadStatus::Failed;
        }
        if (n == 0)
            return FileReadStatus::Ok;
        if (static_cast<uint64_t>(n) > maxSize - out.size()) {
            out.clear();
            return FileReadStatus::TooLarge;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

FileReadStatus ReadFileRange(const std::filesystem::path &file, uint64_t offset, size_t length,
                             std::string &out) {
    out.clear();
    ReadFd fd(file);
    if (fd.Status() != FileReadStatus::Ok)
        return fd.Status();
    out.resize(fd.Available(offset, length)); // never more than the file holds
    int64_t got = ReadAt(fd.Get(), offset, out.data(), out.size());
    if (got < 0) {
        out.clear();
        return FileReadStatus::Failed;
    }
    out.resize(static_cast<size_t>(got));
    return FileReadStatus::Ok;
}

} // namespace vrdn::platform
