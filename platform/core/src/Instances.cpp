// Ending the other running copies of a program, by executable file name, or
// by executable file and start name.
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "AsciiNoCase.h"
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

using Match = std::function<bool(pid_t)>;

// True when the process was signalled.
bool EndOne(pid_t pid, const Match &matches) {
    int pidfd = detail::PidfdOpen(pid);
    if (pidfd < 0)
        return false;
    // The descriptor now pins one process: checking again makes sure it is
    // not a newcomer that reused the pid.
    bool ended = false;
    if (matches(pid) && detail::PidfdKill(pidfd) == 0) {
        ended = true;
        detail::PidfdWait(pidfd, kEndWaitMs);
    }
    ::close(pidfd);
    return ended;
}

int EndMatching(const Match &matches) {
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc)
        return 0;
    const pid_t self = ::getpid();
    int count = 0;
    while (dirent *entry = readdir(proc.get())) {
        pid_t pid = PidOf(entry->d_name);
        if (pid == 0 || pid == self || !OwnedByUs(pid))
            continue;
        if (matches(pid) && EndOne(pid, matches))
            ++count;
    }
    return count;
}

// The kernel keeps at most this many characters of a start name.
constexpr size_t kCommLength = 15;

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// The executable file a process runs; the link /proc/<pid>/exe resolves to
// it even when its name was removed. Empty for another user's process.
std::optional<FileId> ExeFile(const std::string &procEntry) {
    struct stat st {};
    if (::stat((procEntry + "/exe").c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::string StartName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

int EndOtherInstances(const std::string &name) {
    if (name.empty() || name.find('/') != std::string::npos)
        return 0;
    return EndMatching([&name](pid_t pid) { return detail::EqualsAsciiNoCase(ExeName(pid), name); });
}

int EndOtherInstancesStartedAs(const std::string &startName) {
    if (startName.empty() || startName.find('/') != std::string::npos)
        return 0;
    const std::optional<FileId> own = ExeFile("/proc/self");
    if (!own)
        return 0;
    const std::string wanted = startName.substr(0, kCommLength);
    return EndMatching([&](pid_t pid) {
        const std::optional<FileId> exe = ExeFile("/proc/" + std::to_string(pid));
        return exe && *exe == *own && detail::EqualsAsciiNoCase(StartName(pid), wanted);
    });
}

} // namespace vrdn::platform
