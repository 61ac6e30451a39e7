#include "calmira_ui/CellDelegate.h"

#include "calmira_ui/CellListCtrl.h"

namespace rfcal::ui {

CellDelegate::CellDelegate(CellListCtrl *list) : QStyledItemDelegate(list), list_(list) {}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    list_->DrawCell(painter, index.row(), index.column(), option.rect);
}

} // namespace rfcal::ui
