#pragma once
// Message boxes and file dialogs of the station, behind interfaces so that
// tests never block on one.

#include <string>

namespace tarrowin {

inline constexpr const char *kPromptTitle = "Tarrowin";

class IPrompt {
public:
    virtual ~IPrompt() = default;
    virtual void Error(const std::string &text) = 0;
    // Yes: true.
    virtual bool WarningYesNo(const std::string &text) = 0;
    // A plain box with OK only.
    virtual void Notice(const std::string &text) = 0;
    // A plain box under its own title.
    virtual void Message(const std::string &title, const std::string &text) = 0;
    // An error box under its own title (the loader library's boxes).
    virtual void TitledError(const std::string &title, const std::string &text) = 0;
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The chosen folder, or empty; links are returned as chosen, unresolved.
    virtual std::string PickFolder(const std::string &initialFolder) = 0;
    // The chosen file's full path, or empty.
    virtual std::string OpenFile(const std::string &initialFolder, const std::string &filter,
                                 const std::string &defaultExtension) = 0;
};

} // namespace tarrowin
