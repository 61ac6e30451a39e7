/*
 * Makes a line edit the user cannot edit or focus, and gives it text and background colours
 * converted from colour-reference values.
 */
#include "tarrowin_ui/CReadOnlyEdit.h"

#include "tarrowin/CellText.h"

namespace tarrowin::ui {

QColor ToQColor(uint32_t colorRef) {
    const Rgb rgb = FromColorRef(colorRef);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

CReadOnlyEdit::CReadOnlyEdit(QWidget *parent) : QLineEdit(parent) {
    setReadOnly(true);
    // With no focus, the line never takes the keyboard or shows a text cursor from tabbing.
    setFocusPolicy(Qt::NoFocus);
}

void CReadOnlyEdit::SetTextColor(uint32_t colorRef) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, ToQColor(colorRef));
    setPalette(colours);
    update();
}

void CReadOnlyEdit::SetBackgroundColor(uint32_t colorRef) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(colorRef));
    // Window is set too, and auto-fill is turned on, so the area around the text frame also gets
    // the colour, not only the text field.
    colours.setColor(QPalette::Window, ToQColor(colorRef));
    setPalette(colours);
    setAutoFillBackground(true);
    update();
}

} // namespace tarrowin::ui
