/*
 * Holds one read-only descriptor of a regular file. Open closes any earlier descriptor and refuses
 * anything that is not a regular file. ReadUpTo reads until the buffer is full or the file ends,
 * and the destructor closes whatever is still open.
 */
#include "rfcal/CalibInputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rfcal {

CalibInputFile::~CalibInputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool CalibInputFile::Open(const std::string &path) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (path.empty()) {
        return false;
    }
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    // fstat tests the opened descriptor itself, so the check and the later reads concern the same
    // file.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::optional<std::size_t> CalibInputFile::ReadUpTo(std::span<std::uint8_t> buffer) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t got = ::read(fd_, buffer.data() + total, buffer.size() - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            // End of file stops the loop early, so the count can be below the buffer size,
            // including 0 for an empty file.
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

} // namespace rfcal
