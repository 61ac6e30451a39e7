/*
 * Builds the process's single scratch folder on first use of Get: a fresh mkdtemp folder that
 * becomes the current folder, is removed with its contents at exit, and caps the size of every
 * file the process writes. Clear empties it between inputs while keeping the names it is given,
 * and WriteFile places one input file in it.
 */
#include "FuzzWorkspace.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace vrdn::fuzz {

namespace {
// Points at folder_ of the one workspace, because a function handed to std::atexit takes no
// argument.
std::filesystem::path *removeAtExit = nullptr;
void RemoveFolder() {
    std::error_code error;
    // The error_code form never throws, which matters while the process is exiting.
    std::filesystem::remove_all(*removeAtExit, error);
}
} // namespace

FuzzWorkspace &FuzzWorkspace::Get() {
    static FuzzWorkspace workspace;
    return workspace;
}

FuzzWorkspace::FuzzWorkspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrdn-fuzz-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside pattern's own buffer, so pattern holds the
    // created name afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::abort();
    }
    folder_ = pattern;
    removeAtExit = &folder_;
    std::atexit(RemoveFolder);
    // A write past the cap fails instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both kFileSizeCap, so the process cannot raise the soft limit past
    // it again.
    const rlimit cap{kFileSizeCap, kFileSizeCap};
    ::setrlimit(RLIMIT_FSIZE, &cap);
    sink_ = std::fopen("/dev/null", "w");
    // Tools that write beside themselves (Fexmo's log) write here too.
    if (::chdir(folder_.c_str()) != 0) {
        std::abort();
    }
}

std::string FuzzWorkspace::WriteFile(const std::string &name, const std::uint8_t *data,
                                     std::size_t size) const {
    const std::filesystem::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return path.string();
}

void FuzzWorkspace::Clear(std::initializer_list<const char *> keep) const {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // An entry is removed unless its file name equals one in keep; with the default empty list
        // everything goes, and remove_all takes folders with their contents.
        if (std::none_of(keep.begin(), keep.end(), [&](const char *k) { return name == k; })) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
}

} // namespace vrdn::fuzz
