/*
 * Finds a dialog's controls by the control id stored in their "ctrlId" property. CaptionWindow
 * takes a snapshot of the tagged controls and lets the language table read their ids and set their
 * texts. SetControlText picks the text setter that fits the widget's kind.
 */
#include "tarrowin_ui/Captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace tarrowin::ui {

// Searches all descendants and returns the first match in findChildren order, so with duplicate
// ids the earlier one wins.
QWidget *FindControl(QWidget *root, unsigned id) {
    for (QWidget *child : root->findChildren<QWidget *>()) {
        const QVariant value = child->property(kCtrlId);
        if (value.isValid() && value.toUInt() == id) {
            return child;
        }
    }
    return nullptr;
}

CaptionWindow::CaptionWindow(QWidget *root) {
    // findChildren lists in creation order, depth first.
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (child->property(kCtrlId).isValid()) {
            children_.emplace_back(child);
        }
    }
}

size_t CaptionWindow::ChildCount() const { return children_.size(); }

unsigned CaptionWindow::ChildId(size_t index) const {
    // A control destroyed since the snapshot gives id 0, and setting its text does nothing.
    return children_[index] ? children_[index]->property(kCtrlId).toUInt() : 0;
}

void CaptionWindow::SetChildText(size_t index, const std::string &text) {
    if (children_[index]) {
        SetControlText(children_[index], QString::fromUtf8(text.c_str()));
    }
}

// Any other kind of widget, such as a combo box, is left unchanged.
void SetControlText(QWidget *control, const QString &text) {
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        group->setTitle(text);
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    }
}

} // namespace tarrowin::ui
