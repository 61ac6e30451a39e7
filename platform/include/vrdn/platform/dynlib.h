#pragma once
// Libraries loaded at run time: ours only from the program's own tree, system
// libraries only by fixed soname; never from the current folder or a path
// built from input.

#include <memory>
#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API DynamicLibrary {
public:
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // One of our libraries by its system name ("carvolt.dll" -> libcarvolt.so),
    // tried at <program folder>/../lib/, then the program folder. Null when
    // not found or not loadable.
    static std::unique_ptr<DynamicLibrary> OpenOwn(const std::string& name);
    // The same; on failure error gets the errno of the attempts (ENOENT when
    // no candidate file exists, else the first other error; ENOEXEC for a
    // file the loader refuses), on success 0.
    static std::unique_ptr<DynamicLibrary> OpenOwn(const std::string& name, int* error);
    // A system library by fixed soname ("librt.so.1", "libgpib.so.0").
    static std::unique_ptr<DynamicLibrary> OpenSystem(const std::string& soname);

    // Null when the symbol is missing.
    void* Symbol(const char* name) const;
    void* Handle() const { return handle_; }
    const std::string& Path() const { return path_; }

private:
    DynamicLibrary(void* handle, std::string path);
    void* handle_;
    std::string path_;
};

// The handle of the loaded module holding address (dladdr, then dlopen with
// RTLD_NOLOAD); null when none. The handle keeps a reference for the process's
// life, like a module handle that is never freed.
VRDN_PLATFORM_API void* ModuleOf(const void* address);

namespace testing {
// Maps a name given to OpenOwn/OpenSystem to another absolute path; an empty
// path makes the library absent. Clear removes all mappings.
VRDN_PLATFORM_API void OverrideLibrary(const std::string& name, const std::string& path);
VRDN_PLATFORM_API void ClearLibraryOverrides();
} // namespace testing

} // namespace vrdn::platform
