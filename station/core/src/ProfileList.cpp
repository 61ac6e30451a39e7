/*
 * Fills the model's profile list from the XML files directly in the application's profile folder.
 * Each file is keyed by the name its parser reports. The entry whose path matches the stored image
 * setting is selected.
 */
#include "tarrowin/ProfileList.h"

#include "kestrant/ImageInfo.h"
#include "kestrant/ProfileWriter.h"
#include "tarrowin/FileSearch.h"
#include "tarrowin/Settings.h"
#include "tarrowin/SortedList.h"

namespace tarrowin {

namespace {
constexpr const char *kProfileFolder = "/profile";
} // namespace

std::string ProfilePathOf(const std::string &file) {
    const size_t at = file.find(kProfileFolder);
    // "/app/profile/a.xml" gives "/profile/a.xml"; a path without "/profile" is kept whole.
    return at == std::string::npos ? file : file.substr(at);
}

void FillProfileList(ConfigurationModel &model, const std::string &settingsFile) {
    std::vector<std::string> files;
    FindFiles(files, ImageInfo::sAppPath + kProfileFolder, "/", "xml", false);
    const std::string stored =
        SlashPath(ProfileWriter::ReadString(settings::kImage, settings::kAp, DefaultRoot(), settingsFile));
    model.profiles = ComboList{};
    model.profilePaths.clear();
    std::string selected;
    for (const std::string &file : files) {
        ImageInfo scratch;
        scratch.Parser().LoadUsbDownloadXML_Simple(file, true);
        // A profile the parser refuses is listed under the (empty) name it holds then.
        const std::string name = scratch.Parser().name;
        const std::string path = ProfilePathOf(file);
        // A duplicate name keeps its first path and is listed only once.
        if (model.profilePaths.emplace(name, path).second) {
            AddSorted(model.profiles.entries, name);
        }
        if (EqualNoCase(path, stored)) {
            selected = name;
        }
    }
    for (size_t i = 0; i < model.profiles.entries.size(); ++i) {
        // With no stored match, no entry is selected here.
        if (!selected.empty() && model.profiles.entries[i] == selected) {
            model.profiles.Select(static_cast<int>(i));
        }
    }
}

} // namespace tarrowin
