#pragma once
// What the configuration dialog shows, kept apart from any widget: the Qt
// dialog mirrors it and the logic works on it.

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tarrowin {

// A drop-down list: its entries in display order and the selected one.
struct ComboList {
    std::vector<std::string> entries;
    int selected = -1;

    std::string Text() const {
        return selected >= 0 && selected < static_cast<int>(entries.size()) ? entries[selected]
                                                                            : std::string();
    }
    void Select(int index) { selected = index >= 0 && index < static_cast<int>(entries.size()) ? index : -1; }
};

struct ConfigurationModel {
    static constexpr int kSlotCount = 9;
    // Each port box offers "1" to "199".
    static constexpr int kPortEntries = 199;
    static constexpr const char *kHint =
        "Please select Android System image folder and XML file in \"ravoder\" folder";
    static constexpr const char *kDownloadMode = "Download Mode";

    // The text each editable port box shows (typed or selected).
    std::array<std::string, kSlotCount> portText;
    ComboList imageFolders;
    // More than one image folder was found: the list drops down.
    bool dropDownImageFolders = false;
    ComboList profiles;
    // Profile name to its path from "/profile" on, ordered by name bytes.
    std::map<std::string, std::string> profilePaths;
    ComboList languages;
    // 0 None, 1 Reset, 2 AutoClose; -1 when no button is selected.
    int postChoice = -1;
    bool normalToSecure = false;
    bool otpEnabled = false;
    std::string otpPath;
    std::string hint = kHint;
    std::string downloadModeCaption;
    // The dialog's caption from text 130; empty keeps the resource caption.
    std::string caption;
};

} // namespace tarrowin
