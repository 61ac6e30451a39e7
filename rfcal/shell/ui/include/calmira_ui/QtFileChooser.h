#pragma once
#include "calmira_ui/FileChooser.h"

namespace rfcal::ui {

// The file dialogs with QFileDialog, starting in the current folder.
class QtFileChooser : public FileChooser {
public:
    std::optional<std::string> ChooseOpenFile(QWidget *owner) override;
    std::string ChooseSaveFile(QWidget *owner) override;
};

// Message boxes with QMessageBox.
class QtMessageSink : public MessageSink {
public:
    void ShowMessage(QWidget *owner, const std::string &text) override;
};

} // namespace rfcal::ui
