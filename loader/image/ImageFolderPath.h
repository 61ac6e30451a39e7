#pragma once
// Files named by profile, variants and image-folder text are read, converted
// and written beside: such a name must stay inside the image folder.

#include <string>

namespace kestrant {

class ImageFolderPath {
public:
    // True when `path` is relative, has no ".." component and, with every
    // symbolic link followed, resolves from the current folder to a place
    // inside `folder` (the current folder when empty).
    static bool IsInside(const std::string &folder, const std::string &path);
};

} // namespace kestrant
