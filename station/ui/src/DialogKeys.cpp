/*
 * Consumes Return and Enter without acting on them and makes Escape reject the dialog; returns
 * false for every other key.
 */
#include "tarrowin_ui/DialogKeys.h"

namespace tarrowin::ui {

bool TakeDialogKey(QDialog &dialog, QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    case Qt::Key_Escape:
        event->accept();
        dialog.reject();
        return true;
    default:
        return false;
    }
}

} // namespace tarrowin::ui
