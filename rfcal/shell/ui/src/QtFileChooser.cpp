/*
 * Qt implementations of the file chooser and the message sink. Both choosers start in the current
 * folder and return the first selected path converted by QFile::encodeName, so a name that is not
 * UTF-8 keeps its bytes.
 */
#include "calmira_ui/QtFileChooser.h"

#include "calmira_ui/CreatePromptFileDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace rfcal::ui {
namespace {

constexpr const char *kStartFolder = ".";
constexpr const char *kOpenFilter = "Bin Files (*.bin);;All Files (*)";
constexpr const char *kSaveFilter = "Bin Files (*.bin)";
constexpr const char *kSaveSuffix = "bin";
constexpr const char *kMessageCaption = "Calmira";

} // namespace

std::optional<std::string> QtFileChooser::ChooseOpenFile(QWidget *owner) {
    QFileDialog dialog(owner, QString(), kStartFolder, kOpenFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile allows only a file that is already there to be picked.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

std::string QtFileChooser::ChooseSaveFile(QWidget *owner) {
    CreatePromptFileDialog dialog(owner, kStartFolder, kSaveFilter);
    // A name typed without a suffix gets bin appended.
    dialog.setDefaultSuffix(kSaveSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        // A cancelled save gives an empty string, where a cancelled open gives no value at all.
        return {};
    }
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

void QtMessageSink::ShowMessage(QWidget *owner, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, kMessageCaption, QString::fromStdString(text), QMessageBox::Ok,
                    owner);
    box.exec();
}

} // namespace rfcal::ui
