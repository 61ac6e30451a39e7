#include "rfcal/CalibFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace rfcal {
namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask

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
    const bool wrote = vrdn::platform::WriteAll(fd, image.data(), image.size());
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
