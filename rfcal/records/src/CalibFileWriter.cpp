#include "rfcal/CalibFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace rfcal {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40; // as many as the kernel follows before ELOOP

// Devices and pipes cannot be renamed over: they take the image directly.
bool WriteInPlace(const std::string &path, std::span<const std::uint8_t> image) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool wrote = vrdn::platform::WriteAll(fd, image.data(), image.size());
    return ::close(fd) == 0 && wrote;
}

// Asks without changing the file whether it may be written, so a read-only
// file is refused rather than renamed over.
bool MayWrite(const std::string &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// The file the links of a name end in, so that the link stays and its file
// is replaced; empty for a loop.
fs::path FollowLinks(fs::path path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            return {};
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return {};
}

} // namespace

bool WriteCalibFile(const std::string &path, std::span<const std::uint8_t> image) {
    if (path.empty()) {
        return false;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return false;
        }
    } else if (!S_ISREG(status.st_mode)) {
        return WriteInPlace(path, image);
    } else if (!MayWrite(path)) {
        return false;
    }
    const fs::path target = FollowLinks(path);
    const std::string_view bytes(reinterpret_cast<const char *>(image.data()), image.size());
    return !target.empty() && vrdn::platform::ReplaceFile(target, bytes);
}

} // namespace rfcal
