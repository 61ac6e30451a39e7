#pragma once
#include "rfcal/CellColours.h"
#include "rfcal/CellInfo.h"
#include "rfcal/CellRect.h"

#include <QStyledItemDelegate>

namespace rfcal::ui {

class CellListCtrl;

// Paints every cell of its list from a copy of the cell's record (check box,
// image, progress bar, text, focus frame; nothing of the base is drawn) and
// makes the in-place editor of a cell. The editor's text reaches the model
// only through its list, when the edit ends (CellListCtrl::EndCellEdit).
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(CellListCtrl *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A CellEdit over the cell; its list opens it with the starting text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // Writes nothing: an edit that Qt would commit here would reach the
    // parent a second time.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The cell's text area, cut to the view's right edge, one pixel higher
    // and two lower.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Colours as the list's palette gives the system colours.
    QColor RoleColour(ColourRole role) const;

private:
    QColor BkColour(const CellInfo &info, bool plain) const;
    QColor TextColour(const CellInfo &info, bool plain) const;
    QColor AreaColour(const CellInfo &info) const;
    void DrawCellCheck(QPainter *painter, const CellInfo &info, const CellRect &cell) const;
    void DrawCellImage(QPainter *painter, const CellInfo &info, const CellRect &cell) const;
    void DrawCellProgress(QPainter *painter, const CellInfo &info, const CellRect &cell) const;
    void DrawCellText(QPainter *painter, const CellInfo &info, const CellRect &cell) const;

    CellListCtrl *list_;
};

} // namespace rfcal::ui
