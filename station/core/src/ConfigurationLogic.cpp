/*
 * Backs the configuration dialog without its widgets: Init fills the model from the settings file,
 * the On handlers react to its controls, and OnApply writes the model back. Every read and write
 * goes through ProfileWriter against settingsFile_. Folder and file choices come from IFileDialogs
 * and questions from IPrompt. Init has to run before the handlers, because it fills the lists they
 * read.
 */
#include "tarrowin/ConfigurationLogic.h"

#include <filesystem>

#include "kestrant/ImageInfo.h"
#include "kestrant/ImagePath.h"
#include "kestrant/ProfileWriter.h"
#include "tarrowin/CellText.h"
#include "tarrowin/ImageFolderList.h"
#include "tarrowin/LanguageList.h"
#include "tarrowin/ProfileList.h"
#include "tarrowin/Settings.h"
#include "tarrowin/TextIds.h"

namespace tarrowin {

namespace {

constexpr size_t kMaxInitialFolder = 518;
constexpr size_t kMaxChosenFolder = 519;
// The stored post-download choices; any other stored value is treated as none.
constexpr int kReset = 1;
constexpr int kAutoClose = 2;
constexpr int kNone = 0;
constexpr const char *kOtpFilter = "Binary File (*.bin);;All File (*)";
constexpr const char *kOtpExtension = "bin";

} // namespace

ConfigurationLogic::ConfigurationLogic(ConfigurationModel &model, AppInfo &table, IPrompt &prompt,
                                       IFileDialogs &dialogs)
    : model_(model), table_(table), prompt_(prompt), dialogs_(dialogs), settingsFile_(SettingsPath()) {}

void ConfigurationLogic::Init(ICaptionWindow *captions) {
    using namespace settings;
    settingsFile_ = SettingsPath();
    // The folder list starts from the saved image path, or from the default root when none is
    // saved.
    FillImageFolderList(model_,
                        SlashPath(ProfileWriter::ReadString(kImage, kPath, DefaultRoot(), settingsFile_)));
    for (int slot = 0; slot < ConfigurationModel::kSlotCount; ++slot) {
        const int port = ProfileWriter::ReadInteger(SlotSection(slot), kPort, 0, settingsFile_);
        // Ports outside 1 to kPortEntries, the default 0 included, show as an empty entry.
        model_.portText[slot] =
            port >= 1 && port <= ConfigurationModel::kPortEntries ? std::to_string(port) : std::string();
    }
    const int post = ProfileWriter::ReadInteger(kDefault, kPostDownload, 0, settingsFile_);
    model_.postChoice = post == kReset || post == kAutoClose ? post : kNone;
    model_.normalToSecure = ProfileWriter::ReadBoolean(kOtp, kNormal2Secure, false, settingsFile_);
    // The OTP controls start enabled exactly when the conversion was saved as on.
    model_.otpEnabled = model_.normalToSecure;
    model_.otpPath = ProfileWriter::ReadString(kOtp, kOtpPath, "", settingsFile_);
    InitLanguage(model_, table_, settingsFile_);
    if (captions) {
        table_.SetWindowCaption(*captions);
    }
    model_.caption = TextOf(table_, text::kConfigurationCaption);
    FillProfileList(model_, settingsFile_);
    model_.downloadModeCaption = ConfigurationModel::kDownloadMode;
}

bool ConfigurationLogic::BrowseForFolder(const std::string &initial, std::string &chosen) {
    chosen.clear();
    // With no initial folder the picker starts in the process's current directory, which is empty
    // when that lookup fails.
    std::string start = initial.substr(0, kMaxInitialFolder);
    if (start.empty()) {
        std::error_code error;
        start = std::filesystem::current_path(error).string();
    }
    const std::string picked = dialogs_.PickFolder(start);
    if (picked.empty()) {
        return false;
    }
    std::error_code error;
    // Links are refused with a message. A path that is not a directory fails without one.
    if (std::filesystem::is_symlink(picked, error)) {
        prompt_.Message("Browse folder", "SFGAO_LINK\n");
        return false;
    }
    if (!std::filesystem::is_directory(picked, error)) {
        return false;
    }
    chosen = picked.substr(0, kMaxChosenFolder);
    return true;
}

void ConfigurationLogic::OnBrowseImageFolder() {
    const std::string text = model_.imageFolders.Text();
    if (!text.empty()) {
        ImagePath::SetCurrectDirectory(text);
    }
    std::string chosen;
    if (BrowseForFolder(text, chosen)) {
        FillImageFolderList(model_, chosen);
        // A new image folder turns the secure conversion off, and the call below then disables the
        // OTP controls as well.
        model_.normalToSecure = false;
        OnNormalToSecure();
    }
}

void ConfigurationLogic::OnNormalToSecure() {
    if (!model_.normalToSecure) {
        model_.otpEnabled = false;
        return;
    }
    // Turning the conversion on needs a yes, which enables the OTP controls and asks for the
    // binary at once; a no turns the check off again.
    if (prompt_.WarningYesNo("Make sure you want to do secure convertion, continue?")) {
        model_.otpEnabled = true;
        OnBrowseOtpBinary();
    } else {
        model_.normalToSecure = false;
    }
}

void ConfigurationLogic::OnBrowseOtpBinary() {
    const std::string file = dialogs_.OpenFile(model_.imageFolders.Text(), kOtpFilter, kOtpExtension);
    // A cancelled dialog keeps the previous OTP path.
    if (!file.empty()) {
        model_.otpPath = file;
    }
}

void ConfigurationLogic::OnLanguageChange() {
    tarrowin::OnLanguageChange(model_, table_, prompt_, settingsFile_);
}

void ConfigurationLogic::OnHover(const HoverAreas &areas, int x, int y) {
    // Only areas with a text change the hint; elsewhere the last hint stays.
    if (const std::optional<uint64_t> key = HoverText(areas, x, y)) {
        model_.hint = TextOf(table_, *key);
    }
}

bool ConfigurationLogic::OnApply() {
    using namespace settings;
    for (int slot = 0; slot < ConfigurationModel::kSlotCount; ++slot) {
        // Port texts are written as typed, empty ones included, with no range check.
        ProfileWriter::WriteString(SlotSection(slot), kPort, model_.portText[slot], settingsFile_);
    }
    ProfileWriter::WriteBoolean(kOtp, kNormal2Secure, model_.normalToSecure, settingsFile_);
    ProfileWriter::WriteString(kOtp, kOtpPath, model_.otpPath, settingsFile_);
    // The port and OTP entries are already written when the image settings fail, and OnApply then
    // returns false.
    return SaveImageSettings() == 0;
}

int ConfigurationLogic::SaveImageSettings() {
    using namespace settings;
    // Each check returns its own code and stops before the later entries: an empty path writes
    // none of them, while an empty profile leaves the folder already written.
    const std::string entry = model_.imageFolders.Text().substr(0, kMaxImageFolderText);
    if (entry.empty()) {
        prompt_.Error("Empty Path!");
        return kEmptyPath;
    }
    // The folder also becomes the current directory and the base folder of the image information.
    const std::string folder = ImageFolderOf(entry);
    ImagePath::SetCurrectDirectory(folder);
    ImageInfo::sBaseFolder = folder;
    ProfileWriter::WriteString(kImage, kPath, folder, settingsFile_);

    const std::string profile = model_.profiles.Text();
    if (profile.empty()) {
        prompt_.Error("Empty Profile!");
        return kEmptyProfile;
    }
    // What is stored is the path that belongs to the shown profile name, not the name itself.
    ProfileWriter::WriteString(kImage, kAp, model_.profilePaths[profile], settingsFile_);

    int post = model_.postChoice;
    // A negative choice, meaning nothing is selected, is reported and saved as none.
    if (post < 0) {
        prompt_.Notice("select one");
        post = kNone;
    }
    ProfileWriter::WriteInteger(kDefault, kPostDownload, post, settingsFile_);
    ProfileWriter::WriteString(kDefault, kLanguage, LanguageSetting(model_.languages.Text()), settingsFile_);
    return 0;
}

} // namespace tarrowin
