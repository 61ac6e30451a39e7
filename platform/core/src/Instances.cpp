// Ending the other running copies of a program, by executable file name.
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "Pidfd.h"
#include "vrdn/platform/process.h"

namespace vrdn::platform {

namespace {

constexpr size_t kPathBuffer = 4096;
// How long we wait for a killed copy to be gone before moving on.
constexpr int kEndWaitMs = 2000;
constexpr std::string_view kDeletedMark = " (deleted)";

struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

bool SameNameNoCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// File name of a process's executable; empty when unreadable (another
// user's process, a kernel thread, gone).
std::string ExeName(pid_t pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[kPathBuffer];
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    // A copy whose file was replaced or removed while it runs still counts.
    if (path.size() > kDeletedMark.size() &&
        path.compare(path.size() - kDeletedMark.size(), kDeletedMark.size(), kDeletedMark) == 0 &&
        ::access(path.c_str(), F_OK) != 0)
        path.resize(path.size() - kDeletedMark.size());
    return path.substr(path.rfind('/') + 1);
}

bool OwnedByUs(pid_t pid) {
    struct stat st {};
    std::string dir = "/proc/" + std::to_string(pid);
    return ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::getuid();
}

pid_t PidOf(const char *entry) {
    char *end = nullptr;
    long value = std::strtol(entry, &end, 10);
    return (end && *end == '\0' && value > 0) ? static_cast<pid_t>(value) : 0;
}

// True when the process was signalled.
bool EndOne(pid_t pid, const std::string &name) {
    int pidfd = detail::PidfdOpen(pid);
    if (pidfd < 0)
        return false;
    // The descriptor now pins one process: checking the name again makes
    // sure it is not a newcomer that reused the pid.
    bool ended = false;
    if (SameNameNoCase(ExeName(pid), name) && detail::PidfdKill(pidfd) == 0) {
        ended = true;
        detail::PidfdWait(pidfd, kEndWaitMs);
    }
    ::close(pidfd);
    return ended;
}

} // namespace

int EndOtherInstances(const std::string &name) {
    if (name.empty() || name.find('/') != std::string::npos)
        return 0;
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc)
        return 0;
    const pid_t self = ::getpid();
    int count = 0;
    while (dirent *entry = readdir(proc.get())) {
        pid_t pid = PidOf(entry->d_name);
        if (pid == 0 || pid == self || !OwnedByUs(pid))
            continue;
        if (SameNameNoCase(ExeName(pid), name) && EndOne(pid, name))
            ++count;
    }
    return count;
}

} // namespace vrdn::platform
