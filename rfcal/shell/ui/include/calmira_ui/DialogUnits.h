#pragma once
#include <QFont>
#include <QRect>
#include <QWidget>

namespace rfcal::ui {

// Dialog units to pixels for the templates' font at 96 dpi.
inline QRect FromDialogUnits(int x, int y, int width, int height) {
    auto across = [](int units) { return (units * 3 + 1) / 2; };
    auto down = [](int units) { return (units * 13 + 4) / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

// The templates' 8 point font, in the system's own family, so the texts fit
// the controls laid out in dialog units.
inline void UseTemplateFont(QWidget &dialog) {
    QFont font = dialog.font();
    font.setPointSize(8);
    dialog.setFont(font);
}

} // namespace rfcal::ui
