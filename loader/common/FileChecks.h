#pragma once
// Two questions asked of a profile's paths, each under its own name: whether
// anything is there (an image that may also be a folder or a device the
// later open refuses), and whether a regular file is there (a backup that is
// written back only when it is one).

#include <filesystem>
#include <string>

namespace kestrant {

inline bool PathExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

inline bool IsRegularFile(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace kestrant
