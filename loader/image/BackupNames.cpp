/*
 * Builds the names and folders of the partition stage. A dated read-back name is the first one not
 * yet taken. A previous backup is renamed to its ".old" generation before a new one takes its
 * name. The backup folder is created together with its missing parents.
 */
#include "BackupNames.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace kestrant {

namespace {

constexpr mode_t kBackupFolderMode = 0700;
constexpr mode_t kParentFolderMode = 0755;
// tm_mon counts from 0, so a tm_mon of 0 prints as "01".
constexpr int kMonthBase = 1;

bool Exists(const std::string &path) {
    struct stat info {};
    // lstat looks at the name itself, so even a dangling link counts as taken.
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir that counts an existing directory as made.
bool MakeFolder(const std::string &path, mode_t mode) {
    // When mkdir fails with EEXIST, a directory that is already there counts as made; a file of
    // that name does not.
    return ::mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && IsDirectory(path));
}

} // namespace

bool IsSafeFileName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string DatedReadBackName(const std::string &name, const std::tm &time) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%02d%02d_%02d%02d%02d.bak", time.tm_mon + kMonthBase, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
    const std::string base = name + stamp;
    if (!Exists(base)) {
        return base;
    }
    // The search has no upper bound: it tries base.1, base.2 and so on until a name is free.
    for (unsigned suffix = 1;; ++suffix) {
        const std::string candidate = base + "." + std::to_string(suffix);
        if (!Exists(candidate)) {
            return candidate;
        }
    }
}

bool MoveBackupAside(const std::string &backup) {
    // rename replaces an older ".old" file. ENOENT means there was no previous backup, which
    // counts as success.
    return ::rename(backup.c_str(), OlderBackupName(backup).c_str()) == 0 || errno == ENOENT;
}

bool CreateBackupFolder(const std::string &folder) {
    if (folder.empty()) {
        return false;
    }
    if (IsDirectory(folder)) {
        return true;
    }
    // The search starts at index 1 so the leading '/' of an absolute path never yields an empty
    // parent. "/a/b/c" makes "/a" and "/a/b" with mode 0755, then "/a/b/c".
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string parent = folder.substr(0, slash);
        if (!IsDirectory(parent) && !MakeFolder(parent, kParentFolderMode)) {
            return false;
        }
    }
    // Made here, so its mode is ours to set: 0700 whatever the umask.
    if (::mkdir(folder.c_str(), kBackupFolderMode) == 0) {
        // mkdir's mode is reduced by the umask, so chmod sets 0700 again.
        return ::chmod(folder.c_str(), kBackupFolderMode) == 0;
    }
    return errno == EEXIST && IsDirectory(folder);
}

} // namespace kestrant
