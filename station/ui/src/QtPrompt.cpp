/*
 * Shows the program's prompts and file pickers through Qt's standard dialogs. Text arrives as
 * UTF-8 std::string and is converted to QString, and a chosen path goes back out as std::string.
 * Most boxes have owner_ as parent and kPromptTitle as title; TitledError takes its own title and
 * has no parent.
 */
#include "tarrowin_ui/QtPrompt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace tarrowin::ui {

namespace {
// Only c_str() is passed, so the text ends at its first NUL byte.
QString Q(const std::string &text) { return QString::fromUtf8(text.c_str()); }
} // namespace

void QtPrompt::Error(const std::string &text) { QMessageBox::critical(owner_, kPromptTitle, Q(text)); }

bool QtPrompt::WarningYesNo(const std::string &text) {
    return QMessageBox::warning(owner_, kPromptTitle, Q(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtPrompt::Notice(const std::string &text) { Message(kPromptTitle, text); }

// A box built by hand, unlike the static helpers, carries no icon, and Notice relies on that.
void QtPrompt::Message(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, Q(title), Q(text), QMessageBox::Ok, owner_);
    box.exec();
}

void QtPrompt::TitledError(const std::string &title, const std::string &text) {
    QMessageBox::critical(nullptr, Q(title), Q(text));
}

std::string QtFileDialogs::PickFolder(const std::string &initialFolder) {
    return QFileDialog::getExistingDirectory(owner_, QString(), Q(initialFolder),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks)
        .toStdString();
}

std::string QtFileDialogs::OpenFile(const std::string &initialFolder, const std::string &filter,
                                    const std::string &defaultExtension) {
    QFileDialog dialog(owner_, QString(), Q(initialFolder), Q(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Q(defaultExtension));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Cancel and an empty selection both return an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first().toStdString();
}

} // namespace tarrowin::ui
