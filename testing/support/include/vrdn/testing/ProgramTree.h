#pragma once
#include <filesystem>
#include <string>

namespace vrdn::testing {

// The file of the shared library that holds address (one of its functions).
std::filesystem::path LibraryPathOf(const void *address);

// A program tree of our own below root (a temp folder): bin/ and lib/, laid
// out like the build tree, so a program copied into bin/ finds its libraries
// in ../lib and sees that tree as its own.
class ProgramTree {
public:
    enum class Placement { Link, Copy };

    explicit ProgramTree(const std::filesystem::path &root);

    const std::filesystem::path &Bin() const { return bin_; }
    const std::filesystem::path &Lib() const { return lib_; }

    // Copies program to bin/name (its own file name when name is empty) and
    // returns the copy's path. A copy, not a link: the kernel names a process
    // by its link's target.
    std::filesystem::path AddProgram(const std::filesystem::path &program,
                                     const std::string &name = {}) const;
    // Puts library into lib/ under its file name and returns that path. A
    // link will do for the dynamic loader; a copy when the test changes it or
    // asks where it was loaded from.
    std::filesystem::path AddLibrary(const std::filesystem::path &library,
                                     Placement placement = Placement::Link) const;

private:
    std::filesystem::path bin_;
    std::filesystem::path lib_;
};

} // namespace vrdn::testing
