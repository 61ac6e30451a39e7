#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sysparm_test {

// One name a file can be reached by.
struct OtherName {
    const char *kind;
    std::filesystem::path name;
};

// The names of a file of folder (empty: the current folder) that all reach
// it: its own name, "./" before it, and a symbolic and a hard link made
// beside it.
inline std::vector<OtherName> OtherNamesOf(const std::filesystem::path &folder, const std::string &file) {
    const std::filesystem::path symbolic = folder / (file + ".symlink");
    const std::filesystem::path hard = folder / (file + ".hardlink");
    std::filesystem::remove(symbolic);
    std::filesystem::remove(hard);
    std::filesystem::create_symlink(file, symbolic);
    std::filesystem::create_hard_link(folder / file, hard);
    return {{"same name", folder / file},
            {"./ spelling", folder / "." / file},
            {"symbolic link", symbolic},
            {"hard link", hard}};
}

} // namespace sysparm_test
