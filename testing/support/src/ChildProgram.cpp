#include "vrdn/testing/ChildProgram.h"

#include <dlfcn.h>
#include <stdexcept>

#include "vrdn/platform/clock.h"

namespace vrdn::testing {

std::filesystem::path ChildProgramPath() { return VRDN_TEST_CHILD; }

std::filesystem::path PlatformLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&vrdn::platform::TickCount32), &info) == 0 || !info.dli_fname)
        throw std::runtime_error("cannot find the platform library");
    return std::filesystem::canonical(info.dli_fname);
}

ProgramTree::ProgramTree(const std::filesystem::path &root) : bin_(root / "bin"), lib_(root / "lib") {
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(lib_);
    std::filesystem::path platform = PlatformLibraryPath();
    std::filesystem::create_symlink(platform, lib_ / platform.filename());
}

std::filesystem::path ProgramTree::AddChild(const std::string &name) const {
    std::filesystem::path target = bin_ / name;
    std::filesystem::copy_file(ChildProgramPath(), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

} // namespace vrdn::testing
