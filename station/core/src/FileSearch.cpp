/*
 * Collects file paths under a folder whose full path contains a given text. FindFiles checks that
 * the root is a folder and records its device. Search then walks each folder's entries, sorted
 * case-insensitively by ListFolder, and filters each one by Matches. It descends into subfolders
 * on that same device when asked and appends hits to the caller's vector. Folder links are listed
 * but never entered.
 */
#include "tarrowin/FileSearch.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tarrowin/SortedList.h"

namespace tarrowin {

namespace {

namespace fs = std::filesystem;

// One lstat result: link and folder describe the link itself, so a link to a folder has folder
// false.
struct Entry {
    std::string name;
    std::string path;
    bool folder = false;
    bool link = false;
    dev_t device = 0;
};

// "*.<extension>": "*" matches every name, anything else a name that ends
// in "." and the extension (case ignored).
bool Matches(const std::string &name, const std::string &extension) {
    if (extension == "*") {
        return true;
    }
    const std::string suffix = "." + extension;
    // The name must be longer than the suffix: with "xml", "a.XML" matches but ".xml" alone does
    // not.
    return name.size() > suffix.size() && EqualNoCase(name.substr(name.size() - suffix.size()), suffix);
}

std::vector<Entry> ListFolder(const std::string &root) {
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        Entry entry;
        entry.name = it->path().filename().string();
        entry.path = it->path().string();
        struct stat st {};
        // Entries that vanish or can't be stat'ed between listing and lstat are dropped.
        if (::lstat(entry.path.c_str(), &st) != 0) {
            continue;
        }
        entry.link = S_ISLNK(st.st_mode);
        entry.folder = S_ISDIR(st.st_mode);
        entry.device = st.st_dev;
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return LessNoCase(a.name, b.name); });
    return entries;
}

void Search(std::vector<std::string> &out, const std::string &root, dev_t device, const std::string &match,
            const std::string &extension, bool recurse) {
    for (const Entry &entry : ListFolder(root)) {
        // Folders pass this same filter before being entered, so only "*" descends into every
        // subfolder.
        if (!Matches(entry.name, extension)) {
            continue;
        }
        if (entry.folder) {
            // Subfolders on another device, such as mount points, are skipped.
            if (recurse && entry.device == device) {
                Search(out, entry.path, device, match, extension, recurse);
            }
            continue;
        }
        if (entry.link && fs::is_directory(entry.path)) {
            continue; // folder links are not followed
        }
        if (entry.path.find(match) != std::string::npos) {
            out.push_back(entry.path);
            // Every path contains "/", so that match collects all hits. Any other match ends this
            // folder's listing after its first hit, while the calling level goes on with its own
            // entries.
            if (match != "/") {
                return;
            }
        }
    }
}

} // namespace

void FindFiles(std::vector<std::string> &out, const std::string &root, const std::string &match,
               const std::string &extension, bool recurse) {
    std::string folder = root;
    // "a//" becomes "a", but "/" stays as it is.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return;
    }
    Search(out, folder, st.st_dev, match, extension, recurse);
}

} // namespace tarrowin
