#pragma once
#include <QColor>

class QLabel;
class QWidget;

namespace rfcal::ui {

// The names of the properties a link keeps on its label and on the parent.
inline constexpr const char *kHyperlinkOriginalProc = "_Hyperlink_Original_Proc_";
inline constexpr const char *kHyperlinkOriginalFont = "_Hyperlink_Original_Font_";
inline constexpr const char *kHyperlinkUnderlineFont = "_Hyperlink_Underline_Font_";
inline constexpr const char *kHyperlinkFromStatic = "_Hyperlink_From_Static_";

// The link text colour, RGB 0, 0, 192.
QColor HyperlinkColour();

// Turns a label into a link: link colour, hand cursor, underlined while the
// pointer is over it, and a click released on it sends its parent the
// command (id, 0), the id being the label's object name. Always true.
bool MakeStaticHyperlink(QLabel *label);
// The same for the dialog's label with the given id; false without one.
bool MakeDlgItemHyperlink(QWidget *dialog, int id);

} // namespace rfcal::ui
