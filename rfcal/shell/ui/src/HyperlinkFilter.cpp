/*
 * Watches one label that has been made a link. On hover it swaps in the underlined font stored on
 * the label's properties, and on leaving it swaps the original font back. A left press followed by
 * a left release inside the label sends a command event to the label's parent, carrying the
 * label's object name as a number. Destroying the filter restores the original font and clears all
 * four link properties.
 */
#include "calmira_ui/HyperlinkFilter.h"

#include "calmira_ui/CommandEvent.h"
#include "calmira_ui/Hyperlink.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace rfcal::ui {

// The label is the filter's QObject parent, so the filter goes when the label does.
HyperlinkFilter::HyperlinkFilter(QLabel *label) : QObject(label), label_(label) {
    label->installEventFilter(this);
}

HyperlinkFilter::~HyperlinkFilter() {
    if (!label_) {
        return;
    }
    SetFontFrom(kHyperlinkOriginalFont);
    for (const char *name :
         {kHyperlinkOriginalProc, kHyperlinkOriginalFont, kHyperlinkUnderlineFont, kHyperlinkFromStatic}) {
        label_->setProperty(name, QVariant());
    }
}

void HyperlinkFilter::SetFontFrom(const char *property) {
    const QVariant font = label_->property(property);
    if (font.isValid()) {
        label_->setFont(font.value<QFont>());
        label_->update();
    }
}

bool HyperlinkFilter::eventFilter(QObject *watched, QEvent *event) {
    if (watched != label_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
        SetFontFrom(kHyperlinkUnderlineFont);
        break;
    case QEvent::Leave:
        SetFontFrom(kHyperlinkOriginalFont);
        break;
    case QEvent::MouseButtonPress:
        // Only a left press arms the click; any other button disarms it.
        pressed_ = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = pressed_ && mouse->button() == Qt::LeftButton &&
                           label_->rect().contains(mouse->position().toPoint());
        pressed_ = false;
        if (click && label_->parentWidget() != nullptr) {
            // QString::toInt gives 0 for a name that is not a number, so such a label sends
            // command 0.
            CommandEvent command(label_->objectName().toInt(), 0);
            QCoreApplication::sendEvent(label_->parentWidget(), &command);
        }
        break;
    }
    default:
        break;
    }
    return false; // the label handles everything as well
}

} // namespace rfcal::ui
