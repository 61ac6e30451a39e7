#include "calmira_ui/CellEdit.h"

#include "calmira_ui/CellAlignment.h"
#include "calmira_ui/CellListCtrl.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace rfcal::ui {
namespace {

constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;

} // namespace

CellEdit::CellEdit(CellListCtrl *list, QWidget *parent, int row, int column, bool endOnKillFocus)
    : QLineEdit(parent), list_(list), row_(row), column_(column), endOnKillFocus_(endOnKillFocus) {}

void CellEdit::Create(int alignment, const std::string &text) {
    setFont(list_->font());
    setFrame(true);
    setAlignment(CellAlignment(alignment));
    setText(QString::fromStdString(text));
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void CellEdit::EndEdit(bool cancel, int key) {
    if (ending_) {
        return;
    }
    ending_ = true;
    const std::string typed = text().toStdString();
    list_->ForgetActiveEdit(this);
    hide(); // the focus it gives away is ignored: the edit is already ending
    list_->EndCellEdit(row_, column_, typed, cancel, key);
    deleteLater();
}

void CellEdit::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndEdit(false, kKeyReturn);
        break;
    case Qt::Key_Escape:
        EndEdit(true, kKeyEscape);
        break;
    default:
        QLineEdit::keyPressEvent(event);
        if (event->key() != Qt::Key_Delete) {
            return;
        }
        break;
    }
    // These keys never reach the dialog.
    event->accept();
}

void CellEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (ending_ || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    if (endOnKillFocus_) {
        EndEdit(false, 0);
    } else {
        list_->Parent().OnEditKillFocus();
    }
}

} // namespace rfcal::ui
