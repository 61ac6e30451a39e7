#pragma once
// The keys every station dialog treats alike.

#include <QDialog>
#include <QKeyEvent>

namespace tarrowin::ui {

// Enter never closes the dialog and Escape rejects it; false for any other
// key, which the dialog passes on.
bool TakeDialogKey(QDialog &dialog, QKeyEvent *event);

} // namespace tarrowin::ui
