#include "imagetools/StdioFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vrdn::imagetools {

namespace {
// The stream of a descriptor of a regular file opened without blocking: its
// reads and writes never block, but the stream wants the flag gone all the
// same. Null (the descriptor closed, errno kept) when fdopen fails.
std::FILE *StreamOf(int fd, const char *mode) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = ::fdopen(fd, mode);
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}
} // namespace

StdioFile::~StdioFile() {
    if (file_) {
        std::fclose(file_);
    }
}

StdioFile::StdioFile(StdioFile &&other) noexcept
    : buffer_(std::move(other.buffer_)), file_(std::exchange(other.file_, nullptr)) {}

StdioFile &StdioFile::operator=(StdioFile &&other) noexcept {
    if (this != &other) {
        if (file_) {
            std::fclose(file_);
        }
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

StdioFile StdioFile::Open(const std::string &path, const char *mode) {
    return StdioFile(std::fopen(path.c_str(), mode));
}

StdioFile StdioFile::OpenInput(const std::string &path, const char *mode, bool *notRegular) {
    if (notRegular) {
        *notRegular = false;
    }
    const bool update = std::strchr(mode, '+') != nullptr;
    const int fd = ::open(path.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A folder opened for update fails here rather than at the type check.
        if (notRegular) {
            *notRegular = errno == EISDIR;
        }
        return {};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        ::close(fd);
        if (notRegular) {
            *notRegular = true;
        }
        errno = folder ? EISDIR : EINVAL;
        return {};
    }
    return StdioFile(StreamOf(fd, mode));
}

StdioFile StdioFile::CreateOutput(const std::string &path, const char *mode, AtLink atLink) {
    constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, as fopen makes files
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode) && atLink == AtLink::Replace && ::unlink(path.c_str()) != 0) {
            return {};
        }
        if (!S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode)) {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return {};
        }
    }
    // What appears at the name between the look and the open is caught here.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        return {};
    }
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = EINVAL;
    } else if (::ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return {};
    }
    return StdioFile(StreamOf(fd, mode));
}

void StdioFile::UseBuffer(std::size_t size) {
    if (!file_) {
        return;
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    std::setvbuf(file_, buffer_.get(), _IOFBF, size);
}

bool StdioFile::Close() {
    if (!file_) {
        return true;
    }
    const bool earlierError = std::ferror(file_) != 0;
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    return closed && !earlierError;
}

} // namespace vrdn::imagetools
