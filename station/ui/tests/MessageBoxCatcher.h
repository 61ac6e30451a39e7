#pragma once
// Answers the next modal message box with its first button and keeps what it showed.

#include <QMessageBox>
#include <QTimer>
#include <optional>

namespace tarrowin::ui {

struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasPixmap = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

class MessageBoxCatcher {
public:
    MessageBoxCatcher();
    const std::optional<ShownBox> &Shown() const { return shown_; }

private:
    void Poll();

    QTimer timer_;
    std::optional<ShownBox> shown_;
};

} // namespace tarrowin::ui
