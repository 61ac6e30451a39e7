#pragma once
// The search behind the image folder and profile lists.

#include <string>
#include <vector>

namespace tarrowin {

// Lists root's entries matching "*.<extension>" ("*" matches every entry),
// sorted by name with case ignored. A folder is searched the same way when
// recurse is set (folder links are not followed, other file systems not
// entered). A file whose full path contains match is appended to out, and
// unless match is exactly "/" the rest of that folder is skipped.
void FindFiles(std::vector<std::string> &out, const std::string &root, const std::string &match,
               const std::string &extension, bool recurse);

} // namespace tarrowin
