/*
 * Polls with a zero-interval timer, which also fires inside a modal box's own event loop, for the
 * active QMessageBox. It records the box's look and clicks the first button.
 */
#include "MessageBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>

namespace tarrowin::ui {

MessageBoxCatcher::MessageBoxCatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(0);
}

void MessageBoxCatcher::Poll() {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // A box with no buttons yet is still being set up, so the timer keeps polling.
    if (!box || box->buttons().isEmpty()) {
        return;
    }
    timer_.stop();
    shown_ = ShownBox{box->icon(), !box->iconPixmap().isNull(), box->windowTitle(), box->text(),
                      box->standardButtons()};
    box->buttons().first()->click();
}

} // namespace tarrowin::ui
