#pragma once
// The layout of the per-module version table that the build generates from
// cmake/VrdnVersionTable.cpp.in: entries named like the sub-blocks of a
// version resource, ended by an entry with a null path.

struct VrdnVersionEntry {
    const char *path; // "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\FileVersion", ...
    const void *data; // 16-bit language and code page pairs, or a NUL-terminated text
    unsigned size;    // bytes, a text's NUL included
};

namespace brinmor::detail {

inline constexpr const char *kVersionTableSymbol = "vrdn_version_resource";

// The table that module itself holds (not one of its dependencies); null when none.
const VrdnVersionEntry *VersionTableOf(void *module);

// The entry whose path equals path, ignoring ASCII case; null when none.
const VrdnVersionEntry *FindEntry(const VrdnVersionEntry *table, const char *path);

} // namespace brinmor::detail
