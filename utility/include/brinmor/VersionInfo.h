#pragma once
// A module's version table (generated for every deliverable by the build)
// and dotted version comparison. A module is the handle of a loaded module
// (dlopen, or vrdn::platform::ModuleOf); null means the program itself.

#include "brinmor/Export.h"
#include "brinmor/VersionOrder.h"

class BRINMOR_API VersionInfo {
public:
    // This library's "FileVersion" in a new array of 20 characters, freed by
    // the caller with delete[]; empty when unreadable.
    static char *GetVersion();
    // The version text named by key ("FileVersion", ...), each ", " turned
    // into ".". False when the module has no version table, or when the text
    // and its NUL do not fit in size (out is then empty). A missing key gives
    // true and an empty text.
    static bool GetVersion(void *module, char *out, unsigned size, const char *key);
    // The module's "FileVersion" compared with version; Unknown when the
    // module's version cannot be read.
    static VersionOrder::Order CompareWith(void *module, const char *version);
    // Field by field, as numbers; missing fields count as 0.
    static VersionOrder::Order CompareVersions(const char *first, const char *second);

    VersionInfo &operator=(const VersionInfo &);
};
