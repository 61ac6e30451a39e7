#pragma once
// Questions asked of a profile's paths, each under its own name: whether
// anything is there (an image that may also be a folder or a device the
// later open refuses), whether a regular file is there (a backup that is
// written back only when it is one), and whether a name the library writes
// beside an image is held by anything else (a link, a folder, a pipe).

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace kestrant {

inline bool PathExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

inline bool IsRegularFile(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// A file made beside an image must never be written through a link planted
// in the image folder, nor into a folder or a pipe: such a name is refused.
// The link itself is looked at, not what it leads to.
inline bool HeldByOtherThanFile(const std::string &path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace kestrant
