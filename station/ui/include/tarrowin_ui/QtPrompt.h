/*
 * Declares the Qt services for message boxes and file dialogs. Each one keeps an optional owner
 * widget for the boxes and dialogs it shows; a default-constructed one has no owner.
 */
#pragma once
// Message boxes and file dialogs with QMessageBox and QFileDialog.

#include <QPointer>
#include <QWidget>

#include "tarrowin/Prompt.h"

namespace tarrowin::ui {

class QtPrompt : public IPrompt {
public:
    explicit QtPrompt(QWidget *owner = nullptr) : owner_(owner) {}
    void Error(const std::string &text) override;
    bool WarningYesNo(const std::string &text) override;
    void Notice(const std::string &text) override;
    void Message(const std::string &title, const std::string &text) override;
    void TitledError(const std::string &title, const std::string &text) override;

private:
    // QPointer becomes null when the owner widget is destroyed, so a prompt that outlives its
    // window never keeps a dangling owner.
    QPointer<QWidget> owner_;
};

class QtFileDialogs : public IFileDialogs {
public:
    explicit QtFileDialogs(QWidget *owner = nullptr) : owner_(owner) {}
    std::string PickFolder(const std::string &initialFolder) override;
    std::string OpenFile(const std::string &initialFolder, const std::string &filter,
                         const std::string &defaultExtension) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace tarrowin::ui
