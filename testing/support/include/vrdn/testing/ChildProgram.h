#pragma once
#include <filesystem>
#include <string>

#include "vrdn/testing/ProgramTree.h"

namespace vrdn::testing {

// The test child program (commands in testing/support/child/main.cpp).
std::filesystem::path ChildProgramPath();

// The path of libvrdn_platform.so in this build.
std::filesystem::path PlatformLibraryPath();

// A program tree for the child program: the platform library linked into
// lib/, copies of the child in bin/.
class ChildProgramTree : public ProgramTree {
public:
    explicit ChildProgramTree(const std::filesystem::path &root);

    // Copies the child program to bin/name and returns its path.
    std::filesystem::path AddChild(const std::string &name) const;
};

} // namespace vrdn::testing
