#include "rfcal/CalibFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rfcal {
namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask

bool WriteAll(int fd, std::span<const std::uint8_t> image) {
    std::size_t written = 0;
    while (written < image.size()) {
        const ssize_t put = ::write(fd, image.data() + written, image.size() - written);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

bool WriteCalibFile(const std::string &path, std::span<const std::uint8_t> image) {
    if (path.empty()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool wrote = WriteAll(fd, image);
    const bool closed = ::close(fd) == 0;
    if (wrote && closed) {
        return true;
    }
    if (regular) {
        ::unlink(path.c_str());
    }
    return false;
}

} // namespace rfcal
