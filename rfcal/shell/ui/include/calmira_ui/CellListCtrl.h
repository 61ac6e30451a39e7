#pragma once
#include "calmira_ui/CellEdit.h"
#include "rfcal/CellColours.h"
#include "rfcal/CellInfo.h"
#include "rfcal/CellLayout.h"
#include "rfcal/CellListParent.h"

#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

namespace rfcal::ui {

class CellListModel;

// An image list: the pictures a cell's `image` indexes.
using CellImageList = std::vector<QPixmap>;

// A list of rows whose cells its parent describes one at a time: no cell data
// of its own, a focus column moved by Left and Right under the parent's
// veto, its own painting of every cell and an in-place editor whose end the
// parent gets as a label-edit call.
class CellListCtrl : public QTableView {
    Q_OBJECT
public:
    CellListCtrl(CellListParent *cellParent, QWidget *parent = nullptr);
    ~CellListCtrl() override;

    // Columns and rows.
    void AddColumn(const QString &title, int width, int alignment);
    void SetItemCount(int count);
    int GetItemCount() const;
    int GetColumnCount() const;
    void SetImageList(const CellImageList *images) { images_ = images; }
    void SetShowSelectionAlways(bool always) { showSelAlways_ = always; }

    // Options.
    void SetFindColumn(int column) { findColumn_ = column; }
    void SetEditOnReturn(bool on) { editOnReturn_ = on; }
    void SetEditOnF2(bool on) { editOnF2_ = on; }
    void SetEditOnDblClick(bool on) { editOnDblClick_ = on; }
    void SetEndEditOnKillFocus(bool on);
    bool GetEndEditOnKillFocus() const { return endEditOnKillFocus_; }
    void SetCellFocusMode(bool on) { cellFocus_ = on; }
    bool GetCellFocusMode() const { return cellFocus_; }
    int GetFocusColumn() const { return focusColumn_; }
    int GetLastEndKey() const { return lastEndKey_; }
    CellEdit *GetActiveEdit() const { return activeEdit_; }
    void SetEmptyText(const QString &text) { emptyText_ = text; }
    // Cell tooltips; off as the editor leaves them.
    void EnableToolTips(bool on) { toolTips_ = on; }

    // Cells.
    virtual CellInfo *GetCellInfo(int row, int column);
    int GetFocusedRow() const;
    bool IsCellSelected(int row, int column) const;
    bool IsFullRowSelect() const;
    int GetColumnAlignment(int column) const;

    // Layout in viewport pixels.
    bool GetCellRect(int row, int column, CellRect &rect) const;
    CellRect GetCellTextRect(const CellInfo &info) const;
    bool GetCellCheckRect(const CellInfo &info, bool inner, CellRect &rect) const;
    bool GetCellImageRect(const CellInfo &info, bool inner, CellRect &rect) const;
    bool GetCellProgressRect(const CellInfo &info, bool inner, CellRect &rect) const;
    bool CellHitTest(const QPoint &point, CellHit &hit);
    // The tool of a point: row * 1000 + column + 1, or -1.
    int ToolHitTest(const QPoint &point);

    // Repaints a part (0 cell, 1 check, 2 image, 3 text) of a column's cells
    // over the rows on screen.
    void InvalidateCells(int firstRow, int lastRow, int column, int part);
    void InvalidateCell(int firstRow, int lastRow, int column) {
        InvalidateCells(firstRow, lastRow, column, 0);
    }
    void InvalidateCellText(int firstRow, int lastRow, int column) {
        InvalidateCells(firstRow, lastRow, column, 3);
    }
    bool ClipRowsToView(int &first, int &last) const;

    // Focus column.
    void MoveFocusColumn(int column);
    void SetFocusColumn(int column);
    void EnsureColumnVisible(int column);

    // Editing.
    CellEdit *BeginCellEdit(int row, int column);
    void EndCellEdit(int row, int column, const std::string &text, bool cancel, int key);
    void EndActiveEdit(bool cancel);
    void ForgetActiveEdit(CellEdit *edit);
    CellListParent &Parent() { return *cellParent_; }

    // Painting of one cell (the delegate's only call).
    void DrawCell(QPainter *painter, int row, int column, const QRect &rect);

    // Type-ahead: the find over the find column.
    void keyboardSearch(const QString &search) override;

    // Colours as the palette gives the system colours.
    QColor RoleColour(ColourRole role) const;

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void FitRowHeight();
    const ImageSize *ImageSizeOf(const CellInfo &info, ImageSize &size) const;
    CellPaintState PaintState() const;
    QColor BkColour(const CellInfo &info, bool plain) const;
    QColor TextColour(const CellInfo &info, bool plain) const;
    QColor AreaColour(const CellInfo &info) const;
    void DrawCellCheck(QPainter *painter, const CellInfo &info, const CellRect &cell);
    void DrawCellImage(QPainter *painter, const CellInfo &info, const CellRect &cell);
    void DrawCellProgress(QPainter *painter, const CellInfo &info, const CellRect &cell);
    void DrawCellText(QPainter *painter, const CellInfo &info, const CellRect &cell);
    void OnHeaderContextMenu(const QPoint &pos);
    bool PartRect(int row, int column, int part, CellRect &rect);

    CellListParent *cellParent_;
    CellListModel *model_;
    std::unique_ptr<CellInfo> cellInfo_;
    const CellImageList *images_ = nullptr;
    QPointer<CellEdit> activeEdit_;
    int findColumn_ = -1;
    bool editOnReturn_ = true;
    bool editOnF2_ = true;
    bool editOnDblClick_ = true;
    bool endEditOnKillFocus_ = true;
    int lastEndKey_ = 0;
    bool cellFocus_ = true;
    int focusColumn_ = 0;
    QString emptyText_;
    bool toolTips_ = false;
    bool showSelAlways_ = false;
};

} // namespace rfcal::ui
