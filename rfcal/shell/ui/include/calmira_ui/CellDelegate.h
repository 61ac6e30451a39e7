#pragma once
#include <QStyledItemDelegate>

namespace rfcal::ui {

class CellListCtrl;

// Hands every cell to the list to paint; nothing of the base is drawn.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(CellListCtrl *list);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    CellListCtrl *list_;
};

} // namespace rfcal::ui
