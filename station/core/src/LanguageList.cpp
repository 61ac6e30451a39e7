/*
 * Lists the .lng language files in the application's lng folder and fills the model's language
 * list. It selects the stored language and loads its captions. When the list selection changes, it
 * loads the chosen file. If loading or checking fails, it goes back to the stored selection and
 * shows an error box.
 */
#include "tarrowin/LanguageList.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "kestrant/ImageInfo.h"
#include "kestrant/ProfileWriter.h"
#include "tarrowin/Settings.h"
#include "tarrowin/SortedList.h"

namespace tarrowin {

namespace {
constexpr size_t kMaxNameLength = 50;
constexpr const char *kExtension = ".lng";
constexpr const char *kFolder = "/lng/";
} // namespace

std::vector<std::string> ListLanguageFiles(const std::string &folder) {
    std::string root = folder;
    if (root.empty() || root.back() != '/') {
        root += '/';
    }
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Only the last four characters are compared, and only for names longer than four, so a
        // file named just ".lng" is left out.
        const std::string suffix = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
        std::error_code kindError;
        // An entry whose kind can't be read counts as not a folder and is kept.
        if (!EqualNoCase(suffix, kExtension) || it->is_directory(kindError)) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    for (std::string &name : names) {
        // Names are sorted before cutting. Each is cut first to 50 characters and then at the
        // first ".lng", so "English.lng" becomes "English".
        name.resize(std::min(name.size(), kMaxNameLength));
        const size_t at = name.find(kExtension);
        if (at != std::string::npos) {
            name.resize(at);
        }
    }
    return names;
}

std::string LanguageSetting(const std::string &name) { return kFolder + name + kExtension; }

void InitLanguage(ConfigurationModel &model, AppInfo &table, const std::string &settingsFile) {
    for (const std::string &name : ListLanguageFiles(ImageInfo::sAppPath + kFolder)) {
        AddSorted(model.languages.entries, name);
    }
    const std::string stored = SlashPath(ProfileWriter::ReadString(settings::kDefault, settings::kLanguage,
                                                                   settings::kDefaultLanguage, settingsFile));
    table.LoadCaption(ImageInfo::sAppPath + stored);

    // "/lng/English.lng" gives "English": the text after the last '/' up to its first '.'.
    std::string wanted = stored.substr(stored.rfind('/') == std::string::npos ? 0 : stored.rfind('/') + 1);
    wanted = wanted.substr(0, wanted.find('.'));
    int selected = 0;
    for (size_t i = 0; i < model.languages.entries.size(); ++i) {
        // The first entry starting with that name, case ignored, is selected; if none matches,
        // entry 0 is selected.
        if (StartsWithNoCase(model.languages.entries[i], wanted)) {
            selected = static_cast<int>(i);
            break;
        }
    }
    model.languages.Select(selected);
}

void OnLanguageChange(ConfigurationModel &model, AppInfo &table, IPrompt &prompt,
                      const std::string &settingsFile) {
    const std::string path = ImageInfo::sAppPath + kFolder + model.languages.Text() + kExtension;
    auto moveBack = [&](const char *box) {
        model.languages.Select(
            ProfileWriter::ReadInteger(settings::kDefault, settings::kLanguage, 0, settingsFile));
        prompt.Error(box);
    };
    if (table.LoadCaption(path) == 0) {
        moveBack("load lng error!");
    } else if (!table.CheckString()) {
        moveBack("lng file error!");
    }
}

} // namespace tarrowin
