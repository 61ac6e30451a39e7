#include "calmira_ui/Hyperlink.h"

#include "calmira_ui/HyperlinkFilter.h"
#include "calmira_ui/HyperlinkParentFilter.h"

#include <QLabel>

namespace rfcal::ui {

QColor HyperlinkColour() { return QColor(0, 0, 192); }

bool MakeStaticHyperlink(QLabel *label) {
    QWidget *parent = label->parentWidget();
    HyperlinkParentFilter *parentFilter = nullptr;
    if (parent != nullptr) {
        parentFilter = parent->property(kHyperlinkOriginalProc).value<HyperlinkParentFilter *>();
        if (parentFilter == nullptr) {
            // A parent is watched once, however many of its labels become links.
            parentFilter = new HyperlinkParentFilter(parent);
            parent->setProperty(kHyperlinkOriginalProc, QVariant::fromValue(parentFilter));
        }
    }
    auto *filter = new HyperlinkFilter(label);
    label->setProperty(kHyperlinkOriginalProc, QVariant::fromValue(filter));
    // Both fonts carry the underline as an explicit attribute, so either one
    // replaces the other when set on the label.
    QFont original = label->font();
    original.setUnderline(original.underline());
    QFont underlined = original;
    underlined.setUnderline(true);
    label->setProperty(kHyperlinkOriginalFont, original);
    label->setProperty(kHyperlinkUnderlineFont, underlined);
    label->setProperty(kHyperlinkFromStatic, 1);
    label->setCursor(Qt::PointingHandCursor);
    if (parentFilter != nullptr) {
        parentFilter->ColourLinks();
    }
    return true;
}

bool MakeDlgItemHyperlink(QWidget *dialog, int id) {
    auto *label = dialog->findChild<QLabel *>(QString::number(id));
    return label != nullptr && MakeStaticHyperlink(label);
}

} // namespace rfcal::ui
