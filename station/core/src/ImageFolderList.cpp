/*
 * Finds image folders by searching for boot.img files. For each one it records a variants path,
 * the sibling of its folder, in the model's combo list and selects the last one found.
 * ImageFolderOf maps such a variants entry back to its image folder.
 */
#include "tarrowin/ImageFolderList.h"

#include <filesystem>

#include "tarrowin/FileSearch.h"
#include "tarrowin/SortedList.h"

namespace tarrowin {

namespace {

constexpr const char *kBootImage = "/boot.img";
constexpr const char *kVariants = "/variants/";

// The text before the last '/', and the text after it.
std::pair<std::string, std::string> SplitLast(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {std::string(), path};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

std::string ImageFolderOf(const std::string &entry) {
    // "a/variants/x" splits into "a/variants" and "x" and gives "a/x"; "variants/x" gives "x"; a
    // name without slashes comes back unchanged.
    const auto [variants, name] = SplitLast(entry);
    if (variants.find('/') == std::string::npos && entry.find('/') != std::string::npos &&
        variants.empty() == false) {
        return name; // "variants/<N>": no parent left
    }
    const size_t slash = variants.rfind('/');
    if (slash == std::string::npos) {
        return entry;
    }
    return variants.substr(0, slash) + "/" + name;
}

size_t FillImageFolderList(ConfigurationModel &model, const std::string &root) {
    std::vector<std::string> found;
    FindFiles(found, root, kBootImage, "*", true);
    int remembered = 0;
    std::vector<std::string> &entries = model.imageFolders.entries;
    for (const std::string &file : found) {
        // "/r/img/A/boot.img" gives folder "/r/img/A", parent "/r/img", name "A" and variants
        // "/r/img/variants/A".
        const std::string folder = SplitLast(file).first;
        const auto [parent, name] = SplitLast(folder);
        const std::string variants = parent + kVariants + name;
        // The variants sibling is a file (or a folder, as older trees had).
        std::error_code error;
        if (!std::filesystem::exists(variants, error)) {
            continue;
        }
        int index = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            // The test is a case-insensitive prefix match, so an entry that already names this
            // variants path is reused and not added again.
            if (StartsWithNoCase(entries[i], variants)) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index < 0) {
            entries.insert(entries.begin(), variants);
            index = 0;
        }
        remembered = index;
    }
    model.imageFolders.Select(remembered);
    // found.size() counts every boot.img hit, including those skipped for lacking a variants
    // sibling.
    model.dropDownImageFolders = found.size() > 1;
    return found.size();
}

} // namespace tarrowin
