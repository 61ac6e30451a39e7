/*
 * Finds a loaded module's own version table through the dynamic linker and looks up entries in it
 * by path. FindEntry scans the table up to the entry with a null path.
 */
#include "VersionTable.h"

#include <cctype>
#include <dlfcn.h>
#include <link.h>

namespace brinmor::detail {

const VrdnVersionEntry *VersionTableOf(void *module) {
    if (!module)
        module = dlopen(nullptr, RTLD_NOW); // the program itself
    if (!module)
        return nullptr;
    void *symbol = dlsym(module, kVersionTableSymbol);
    if (!symbol)
        return nullptr;
    // dlsym also searches the module's dependencies: the table found must
    // lie in the module itself.
    struct link_map *own = nullptr;
    struct link_map *holder = nullptr;
    Dl_info info{};
    // own is the link map of the handle and holder is the link map of the object containing the
    // symbol's address. They must be the same object.
    if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(symbol, &info, reinterpret_cast<void **>(&holder), RTLD_DL_LINKMAP) == 0 || own != holder)
        return nullptr;
    return static_cast<const VrdnVersionEntry *>(symbol);
}

const VrdnVersionEntry *FindEntry(const VrdnVersionEntry *table, const char *path) {
    for (; table && table->path; ++table) {
        const char *a = table->path;
        const char *b = path;
        while (*a &&
               std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
            ++a, ++b;
        // Both strings must end together, so a path that is only a prefix of an entry does not
        // match.
        if (*a == '\0' && *b == '\0')
            return table;
    }
    return nullptr;
}

} // namespace brinmor::detail
