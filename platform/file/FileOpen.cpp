// Opens of named files that never block on a FIFO or a device and never
// write through a link planted at the name, and the same-file test that
// keeps outputs off inputs.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace vrdn::platform {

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

bool SameFile(const std::filesystem::path &a, const std::filesystem::path &b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

std::FILE *OpenRegularFile(const std::string &path, const char *mode, bool *notRegular) {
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
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        ::close(fd);
        if (notRegular) {
            *notRegular = true;
        }
        errno = folder ? EISDIR : EINVAL;
        return nullptr;
    }
    return StreamOf(fd, mode);
}

std::FILE *CreateRegularFile(const std::string &path, const char *mode, AtLink atLink, mode_t newFileMode) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode) && atLink == AtLink::Replace && ::unlink(path.c_str()) != 0) {
            return nullptr;
        }
        if (!S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode)) {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return nullptr;
        }
    }
    // What appears at the name between the look and the open is caught here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, newFileMode);
    if (fd < 0) {
        return nullptr;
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
        return nullptr;
    }
    return StreamOf(fd, mode);
}

} // namespace vrdn::platform
