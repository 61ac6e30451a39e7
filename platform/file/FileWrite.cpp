// Whole writes and atomic replacement through a temporary file beside the
// target.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace vrdn::platform {

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kFallbackUmask = 022;
// 1 MiB cap for reading the status file.
constexpr uint64_t kStatusSizeBound = 1 << 20;

// Read without changing the umask, which other threads rely on.
mode_t CurrentUmask() {
    std::string status;
    // The Umask line is parsed as octal; skipping the 7 characters of "\nUmask:" leaves strtoul
    // the tab and digits. An unreadable file or a missing line gives 022.
    if (ReadWholeFile("/proc/self/status", status, kStatusSizeBound) == FileReadStatus::Ok) {
        size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
    }
    return kFallbackUmask;
}

} // namespace

bool WriteAll(int fd, const void *data, size_t size) {
    const char *next = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, next, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write also fails, since otherwise the loop would never end.
        if (n <= 0)
            return false;
        next += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplaceFile(const std::filesystem::path &target, std::string_view bytes) {
    struct stat st {};
    // An existing target keeps its permission bits; a missing one gets 0666 less the umask, for
    // example 0644 with umask 022.
    if (::stat(target.c_str(), &st) == 0)
        return ReplaceFile(target, bytes, st.st_mode & 07777);
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    return ReplaceFile(target, bytes, kNewFileMode & ~CurrentUmask());
}

bool ReplaceFile(const std::filesystem::path &target, std::string_view bytes, mode_t mode) {
    // The temporary sits beside the target, so rename stays within one filesystem and swaps the
    // content atomically. A failed close also counts, and on any failure the temporary is removed
    // with errno kept.
    std::string temp = target.string() + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
}

} // namespace vrdn::platform
