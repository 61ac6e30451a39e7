/*
 * Decides whether a path named in a profile stays inside the image folder. The text is refused if
 * it is empty, absolute or holds "..". Otherwise the folder and the path are resolved with links
 * followed, and their components are compared.
 */
#include "ImageFolderPath.h"

#include <algorithm>
#include <filesystem>

#include "PathText.h"

namespace kestrant {

namespace {

// `inner` equals `outer` or lies below it, compared component by component.
bool IsBelow(const std::filesystem::path &outer, const std::filesystem::path &inner) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        // A folder text such as "/img/" yields an empty last component, which is skipped.
        if (o->empty()) {
            continue; // the trailing separator of a folder name
        }
        // Components are compared whole: "/imgs/x" is not inside "/img", though the text starts
        // the same.
        if (i == inner.end() || *o != *i) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ImageFolderPath::IsInside(const std::string &folderText, const std::string &pathText) {
    const std::filesystem::path path(ForwardSlashes(pathText));
    if (path.empty() || path.is_absolute() ||
        std::any_of(path.begin(), path.end(),
                    [](const std::filesystem::path &part) { return part == ".."; })) {
        return false;
    }
    std::error_code error;
    // An empty folder text stands for the current folder.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(
        std::filesystem::absolute(folderText.empty() ? "." : ForwardSlashes(folderText)), error);
    if (error) {
        return false;
    }
    // The path is made absolute against the current folder, not against folderText; it counts only
    // if that place lies inside the folder.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return false;
    }
    const std::filesystem::path target = std::filesystem::weakly_canonical(absolute, error);
    return !error && IsBelow(folder, target);
}

} // namespace kestrant
