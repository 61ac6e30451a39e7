// Whole and ranged file reads with 64-bit offsets.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace vrdn::platform {

namespace {

// Size of the stack buffer that ReadWholeFile reads through, 16 KiB per read call.
constexpr size_t kReadChunk = 16384;

// Owns an open descriptor for one read.
class ReadFd {
public:
    // fd_ is -1 when open fails, and open's errno is left for OpenFailure, which must run before
    // anything else changes errno.
    explicit ReadFd(const std::filesystem::path &file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadFd(const ReadFd &) = delete;
    ReadFd &operator=(const ReadFd &) = delete;
    int Get() const { return fd_; }

    static FileReadStatus OpenFailure() {
        // A missing name, or a plain file used as a folder (ENOTDIR), is Missing; any other open
        // error is Failed.
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
    }

private:
    int fd_;
};

} // namespace

// Reads with pread, so the descriptor's file position never moves, and loops over short reads and
// EINTR until size bytes, end of file or the largest off_t; returns the count, 0 at or past the
// end.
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
        // Bytes beyond the largest off_t read as end of data, so the count comes back short rather
        // than -1.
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
    // out is emptied first and again on every failure, so callers never see partial data.
    out.clear();
    ReadFd fd(file);
    if (fd.Get() < 0)
        return ReadFd::OpenFailure();
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return FileReadStatus::Failed;
    // Files such as those under /proc tell no size: read those until they end.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > maxSize)
            return FileReadStatus::TooLarge;
        out.reserve(static_cast<size_t>(st.st_size));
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
        // This check keeps out.size() at most maxSize, so the subtraction never wraps; a file that
        // grows, or a /proc file over the bound, fails here.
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
    if (fd.Get() < 0)
        return ReadFd::OpenFailure();
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return FileReadStatus::Failed;
    // A regular file says how much is left; never reserve more than that.
    if (S_ISREG(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        // Example: with 10 bytes, offset 8 and length 4 leave 2 and read "89"; offset 11 leaves 0
        // and gives an empty Ok.
        uint64_t left = offset < size ? size - offset : 0;
        if (left < length)
            length = static_cast<size_t>(left);
    }
    // A non-regular file keeps the full length; a folder then fails in pread and gives Failed.
    out.resize(length);
    int64_t got = ReadAt(fd.Get(), offset, out.data(), length);
    if (got < 0) {
        out.clear();
        return FileReadStatus::Failed;
    }
    out.resize(static_cast<size_t>(got));
    return FileReadStatus::Ok;
}

} // namespace vrdn::platform
