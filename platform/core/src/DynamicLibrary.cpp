/*
 * Opens shared libraries and wraps each handle in a DynamicLibrary that closes it when destroyed.
 * OpenOwn turns a Windows-style name into a lib*.so file name and tries absolute paths near the
 * program's folder in order, while OpenSystem passes a bare soname to the loader. A process-wide
 * override map, written by the testing functions and read under its own lock, sends either lookup
 * to a fixed path, or makes it fail when that path is empty.
 */
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

#include "AsciiNoCase.h"
#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/program.h"

namespace vrdn::platform {

namespace {

// RTLD_NOW resolves every undefined symbol at open, so a broken library fails here rather than at
// its first call; RTLD_LOCAL keeps its symbols from satisfying later loads.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
constexpr std::string_view kWindowsSuffix = ".dll";

std::mutex gOverrideLock;
// A function-local static is built on first use, so the map exists even when an override is set
// during static initialization.
std::map<std::string, std::string> &Overrides() { // guarded by gOverrideLock
    static std::map<std::string, std::string> overrides;
    return overrides;
}

// The mapped path when a test has overridden name: empty for absent.
std::optional<std::string> OverrideFor(const std::string &name) {
    std::lock_guard<std::mutex> hold(gOverrideLock);
    auto it = Overrides().find(name);
    if (it == Overrides().end())
        return std::nullopt;
    return it->second;
}

// "Carvolt.dll" -> "libcarvolt.so"; empty for a name that is not a plain
// file name, so no path from input ever reaches dlopen.
std::string OwnFileName(const std::string &name) {
    std::string base = name;
    if (detail::EndsWithAsciiNoCase(base, kWindowsSuffix))
        base.resize(base.size() - kWindowsSuffix.size());
    if (base.empty() || base == "." || base == ".." || base.find('/') != std::string::npos ||
        base.find('\0') != std::string::npos)
        return {};
    // Lowercasing runs byte by byte through std::tolower, so "Foo.DLL" becomes "libfoo.so".
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "lib" + base + ".so";
}

} // namespace

DynamicLibrary::DynamicLibrary(void *handle, std::string path) : handle_(handle), path_(std::move(path)) {}

DynamicLibrary::~DynamicLibrary() {
    if (handle_)
        dlclose(handle_);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::OpenOwn(const std::string &name) {
    int error = 0;
    return OpenOwn(name, &error);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::OpenOwn(const std::string &name, int *error) {
    int ignored = 0;
    // failure aliases either the caller's int or a local, so the code below can write it without
    // null checks; it starts at ENOENT for the early returns.
    int &failure = error ? *error : ignored;
    failure = ENOENT;
    std::vector<std::string> candidates;
    if (auto forced = OverrideFor(name)) {
        if (forced->empty())
            return nullptr;
        candidates.push_back(*forced);
    } else {
        std::string file = OwnFileName(name);
        std::string folder = ProgramFolder();
        if (file.empty() || folder.empty())
            return nullptr;
        // With folder "/opt/app/bin" the candidates are "/opt/app/lib/libx.so" and then
        // "/opt/app/bin/libx.so"; a folder without '/' is kept whole, and both candidates then
        // fail the absolute-path check below.
        std::string up = folder.substr(0, folder.rfind('/'));
        candidates.push_back(up + "/lib/" + file);
        candidates.push_back(folder + "/" + file);
    }
    for (const std::string &path : candidates) {
        if (path.empty() || path.front() != '/')
            continue;
        if (void *handle = dlopen(path.c_str(), kOpenFlags)) {
            failure = 0;
            return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, path));
        }
        // dlopen leaves errno unspecified: ask the file system why.
        const int why = access(path.c_str(), R_OK) != 0 ? errno : ENOEXEC;
        // Only the first real reason is kept, because a later failure replaces ENOENT alone: a
        // missing first file lets the second file's EACCES or ENOEXEC through, but a first EACCES
        // stays.
        if (failure == ENOENT)
            failure = why;
    }
    return nullptr;
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::OpenSystem(const std::string &soname) {
    std::string target = soname;
    if (auto forced = OverrideFor(soname)) {
        if (forced->empty() || forced->front() != '/')
            return nullptr;
        target = *forced;
    } else if (soname.empty() || soname.find('/') != std::string::npos) {
        return nullptr; // a fixed soname only: the loader's system search
    }
    // For a name without '/', dlopen runs its own search of the library path and cache.
    void *handle = dlopen(target.c_str(), kOpenFlags);
    if (!handle)
        return nullptr;
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, target));
}

void *DynamicLibrary::Symbol(const char *name) const {
    if (!handle_ || !name)
        return nullptr;
    return dlsym(handle_, name);
}

void *ModuleOf(const void *address) {
    Dl_info info{};
    struct link_map *map = nullptr;
    if (!address || dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 || !map)
        return nullptr;
    // The main program's link map has an empty name; dlopen(NULL) is its handle.
    if (!map->l_name || !*map->l_name)
        return dlopen(nullptr, RTLD_NOW);
    // RTLD_NOLOAD returns a handle only for an object that is already loaded; it never maps a new
    // one.
    return dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
}

namespace testing {

void OverrideLibrary(const std::string &name, const std::string &path) {
    std::lock_guard<std::mutex> hold(gOverrideLock);
    // A later call replaces an earlier mapping for the same name, and an empty path makes that
    // name's lookup fail.
    Overrides()[name] = path;
}

void ClearLibraryOverrides() {
    std::lock_guard<std::mutex> hold(gOverrideLock);
    Overrides().clear();
}

} // namespace testing

} // namespace vrdn::platform
