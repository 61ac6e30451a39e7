/*
 * Finds the test child program and the platform library. It builds a program tree whose lib/ holds
 * that library, so copies of the child placed in bin/ load it from there.
 */
#include "vrdn/testing/ChildProgram.h"

#include "vrdn/platform/clock.h"

namespace vrdn::testing {

std::filesystem::path ChildProgramPath() { return VRDN_TEST_CHILD; }

std::filesystem::path PlatformLibraryPath() {
    return LibraryPathOf(reinterpret_cast<void *>(&vrdn::platform::TickCount32));
}

ChildProgramTree::ChildProgramTree(const std::filesystem::path &root) : ProgramTree(root) {
    AddLibrary(PlatformLibraryPath());
}

std::filesystem::path ChildProgramTree::AddChild(const std::string &name) const {
    return AddProgram(ChildProgramPath(), name);
}

} // namespace vrdn::testing
