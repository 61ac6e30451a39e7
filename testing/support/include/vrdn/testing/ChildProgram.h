#pragma once
#include <filesystem>
#include <string>

namespace vrdn::testing {

// The test child program (commands in testing/support/child/main.cpp).
std::filesystem::path ChildProgramPath();

// The path of libvrdn_platform.so in this build.
std::filesystem::path PlatformLibraryPath();

// A program tree of our own below root (a temp folder): bin/ and lib/, with
// the platform library linked into lib/, so a program copied into bin/ runs
// from there and sees that tree as its own.
class ProgramTree {
public:
    explicit ProgramTree(const std::filesystem::path &root);

    const std::filesystem::path &Bin() const { return bin_; }
    const std::filesystem::path &Lib() const { return lib_; }

    // Copies the child program to bin/name (a copy, not a link: the kernel
    // names a process by its link's target) and returns its path.
    std::filesystem::path AddChild(const std::string &name) const;

private:
    std::filesystem::path bin_;
    std::filesystem::path lib_;
};

} // namespace vrdn::testing
