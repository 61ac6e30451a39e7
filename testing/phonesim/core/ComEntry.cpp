/*
 * Publishes a numbered COM entry in a directory as a symlink to a tty, with an optional
 * description file beside it, and removes both again. Each file is first written under a
 * dot-prefixed temporary name in the same directory and then renamed into place, so a reader of
 * the directory never sees a partly written entry.
 */
#include "phonesim/ComEntry.h"

#include <fstream>
#include <unistd.h>

namespace vrdn::phonesim {

std::filesystem::path PublishComEntry(const std::filesystem::path &comDir, int number, const std::string &tty,
                                      const std::string &description) {
    // An empty tty or a number below 1 publishes nothing and returns an empty path, which
    // RemoveComEntry treats as nothing to remove.
    if (tty.empty() || number < 1) {
        return {};
    }
    const std::string name = "COM" + std::to_string(number);
    const auto entry = comDir / name;
    const auto desc = comDir / (name + ".desc");
    std::error_code error;
    // An empty description deletes a .desc left by an earlier publish of the same number; errors
    // such as the file not existing are ignored.
    if (description.empty()) {
        std::filesystem::remove(desc, error);
    } else {
        const auto temp = comDir / ("." + name + ".desc.tmp");
        {
            std::ofstream out(temp, std::ios::trunc);
            out << description << '\n';
            if (!out) {
                return {};
            }
        }
        std::filesystem::rename(temp, desc, error);
        if (error) {
            return {};
        }
    }
    const auto temp = comDir / ("." + name + ".tmp");
    // A temporary link left by an earlier failed run would make symlink fail because the name
    // exists, so it is removed first.
    std::filesystem::remove(temp, error);
    if (symlink(tty.c_str(), temp.c_str()) != 0) {
        return {};
    }
    // rename replaces an existing COM entry in one step, so republishing a number switches the
    // target without a moment where the entry is missing.
    std::filesystem::rename(temp, entry, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return {};
    }
    return entry;
}

void RemoveComEntry(const std::filesystem::path &entry) {
    if (entry.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(entry, ignored);
    // For an entry COM3 the description is COM3.desc, the same name PublishComEntry gave it.
    std::filesystem::path desc = entry;
    desc += ".desc";
    std::filesystem::remove(desc, ignored);
}

} // namespace vrdn::phonesim
