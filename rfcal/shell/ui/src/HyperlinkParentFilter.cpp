/*
 * Keeps the link labels of one parent widget in the link colour. It recolours each direct child
 * label marked as coming from a static link, and does so again whenever the parent's palette
 * changes.
 */
#include "calmira_ui/HyperlinkParentFilter.h"

#include "calmira_ui/Hyperlink.h"

#include <QEvent>
#include <QLabel>

namespace rfcal::ui {

HyperlinkParentFilter::HyperlinkParentFilter(QWidget *parent) : QObject(parent), parent_(parent) {
    parent->installEventFilter(this);
}

// Clearing the property means a later link on this parent creates a fresh filter instead of
// finding this one.
HyperlinkParentFilter::~HyperlinkParentFilter() {
    if (parent_) {
        parent_->setProperty(kHyperlinkOriginalProc, QVariant());
    }
}

void HyperlinkParentFilter::ColourLinks() {
    if (!parent_) {
        return;
    }
    for (QLabel *label : parent_->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->property(kHyperlinkFromStatic).isValid()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, HyperlinkColour());
            label->setPalette(palette);
        }
    }
}

bool HyperlinkParentFilter::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent_ && event->type() == QEvent::PaletteChange) {
        ColourLinks();
    }
    return false;
}

} // namespace rfcal::ui
