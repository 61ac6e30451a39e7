#pragma once
#include <QRect>

namespace rfcal::ui {

// Dialog units to pixels for the templates' font at 96 dpi.
inline QRect FromDialogUnits(int x, int y, int width, int height) {
    auto across = [](int units) { return (units * 3 + 1) / 2; };
    auto down = [](int units) { return (units * 13 + 4) / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

} // namespace rfcal::ui
