/*
 * Changes the working directory and takes a path's folder part, both after turning backslashes
 * into forward slashes.
 */
#include "kestrant/ImagePath.h"

#include <unistd.h>

#include "PathText.h"

bool ImagePath::SetCurrectDirectory(const std::string &folder) {
    if (folder.empty()) {
        return false;
    }
    return chdir(kestrant::ForwardSlashes(folder).c_str()) == 0;
}

std::string ImagePath::GetPathFromFilePath(const std::string &path) {
    const std::string text = kestrant::ForwardSlashes(path);
    const size_t slash = text.rfind('/');
    // No slash gives an empty folder; "a/b/c.img" gives "a/b".
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}
