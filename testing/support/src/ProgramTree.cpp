/*
 * Builds a program tree under a root, copying programs into bin and linking or copying libraries
 * into lib. Also finds the library file that holds a given address.
 */
#include "vrdn/testing/ProgramTree.h"

#include <dlfcn.h>
#include <stdexcept>

namespace vrdn::testing {

std::filesystem::path LibraryPathOf(const void *address) {
    Dl_info info{};
    // dladdr names the loaded object that holds address; canonical resolves links so the real file
    // is returned.
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        throw std::runtime_error("no library holds the given address");
    return std::filesystem::canonical(info.dli_fname);
}

ProgramTree::ProgramTree(const std::filesystem::path &root) : bin_(root / "bin"), lib_(root / "lib") {
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(lib_);
}

std::filesystem::path ProgramTree::AddProgram(const std::filesystem::path &program,
                                              const std::string &name) const {
    // An empty name keeps the program's own file name; an existing target is overwritten.
    std::filesystem::path target = bin_ / (name.empty() ? program.filename().string() : name);
    std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::filesystem::path ProgramTree::AddLibrary(const std::filesystem::path &library,
                                              Placement placement) const {
    std::filesystem::path target = lib_ / library.filename();
    // The old entry is removed first, since create_symlink and copy_file without overwrite fail on
    // an existing target; a missing one is no error.
    std::filesystem::remove(target);
    if (placement == Placement::Link)
        std::filesystem::create_symlink(std::filesystem::absolute(library), target);
    else
        std::filesystem::copy_file(library, target);
    return target;
}

} // namespace vrdn::testing
