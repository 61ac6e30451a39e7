#pragma once
// The configuration dialog's behaviour on its model: filling it from the
// settings file, the pickers, "Normal to Secure", the language change, the
// hover help and "Apply".

#include <string>

#include "kestrant/AppInfo.h"
#include "kestrant/ICaptionWindow.h"
#include "tarrowin/ConfigurationModel.h"
#include "tarrowin/HoverHelp.h"
#include "tarrowin/Prompt.h"

namespace tarrowin {

class ConfigurationLogic {
public:
    static constexpr int kEmptyPath = -1;
    static constexpr int kEmptyProfile = -2;
    static constexpr size_t kMaxImageFolderText = 259;

    ConfigurationLogic(ConfigurationModel &model, AppInfo &table, IPrompt &prompt, IFileDialogs &dialogs);

    // When the dialog is shown; the table's captions go to captions.
    void Init(ICaptionWindow *captions);
    void OnBrowseImageFolder();
    // The check box was just clicked; the model holds its new state.
    void OnNormalToSecure();
    void OnBrowseOtpBinary();
    // The language selection just changed.
    void OnLanguageChange();
    void OnHover(const HoverAreas &areas, int x, int y);
    // Writes the settings; true when the dialog is to close with OK.
    bool OnApply();
    // 0, kEmptyPath or kEmptyProfile.
    int SaveImageSettings();

    const std::string &SettingsFile() const { return settingsFile_; }

private:
    bool BrowseForFolder(const std::string &initial, std::string &chosen);

    ConfigurationModel &model_;
    AppInfo &table_;
    IPrompt &prompt_;
    IFileDialogs &dialogs_;
    std::string settingsFile_;
};

} // namespace tarrowin
