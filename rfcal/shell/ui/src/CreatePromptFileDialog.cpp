/*
 * A save dialog that, when the chosen file does not exist yet, asks whether to create it before it
 * accepts. The platform dialog is switched off so that this accept() runs.
 */
#include "calmira_ui/CreatePromptFileDialog.h"

#include <QFileInfo>
#include <QMessageBox>

namespace rfcal::ui {

CreatePromptFileDialog::CreatePromptFileDialog(QWidget *owner, const QString &folder, const QString &filter)
    : QFileDialog(owner, QString(), folder, filter) {
    setAcceptMode(QFileDialog::AcceptSave);
    // Our own accept() has to run, which a platform dialog would bypass.
    setOption(QFileDialog::DontUseNativeDialog, true);
}

void CreatePromptFileDialog::accept() {
    const QStringList chosen = selectedFiles();
    // An existing file, or no selection at all, goes straight to the base accept. Only a new name
    // prompts.
    if (!chosen.isEmpty() && !QFileInfo::exists(chosen.first())) {
        const QString question =
            QFileInfo(chosen.first()).fileName() + "\nThis file does not exist.\nDo you want to create it?";
        if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes) {
            // Any answer but Yes returns without calling the base accept, so the dialog stays open
            // for another choice.
            return;
        }
    }
    QFileDialog::accept();
}

} // namespace rfcal::ui
