#pragma once
#include "calmira_ui/CellEdit.h"
#include "rfcal/CellColours.h"
#include "rfcal/CellInfo.h"
#include "rfcal/CellLayout.h"
#include "rfcal/CellListParent.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

namespace rfcal::ui {

class CellDelegate;
class CellListModel;

// An image list: the pictures a cell's `image` indexes.
using CellImageList = std::vector<QPixmap>;

// A list of rows whose cells its parent describes one at a time. The model
// asks the parent for every cell and takes edited texts; the delegate paints
// the cells and makes the in-place editor; the list keeps the focus column
// (moved by Left and Right under the parent's veto), the keyboard, the mouse
// and the edit in progress.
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
    void SetImageList(const CellImageList *images);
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
    // The text of one of the program's string resources; empty for an unknown id.
    void SetEmptyText(unsigned resourceId);
    // Cell tooltips; off as the editor leaves them.
    void EnableToolTips(bool on) { toolTips_ = on; }

    // Cells.
    virtual CellInfo *GetCellInfo(int row, int column);
    int GetFocusedRow() const;
    bool IsCellSelected(int row, int column) const;
    bool IsFullRowSelect() const;
    int GetColumnAlignment(int column) const;

    // Layout in viewport pixels; the (row, column) forms ask for the cell
    // first and are false for a cell outside the list.
    bool GetCellRect(int row, int column, CellRect &rect) const;
    CellRect GetCellTextRect(const CellInfo &info) const;
    bool GetCellTextRect(int row, int column, CellRect &rect);
    bool GetCellCheckRect(const CellInfo &info, bool inner, CellRect &rect) const;
    bool GetCellCheckRect(int row, int column, bool inner, CellRect &rect);
    bool GetCellImageRect(const CellInfo &info, bool inner, CellRect &rect) const;
    bool GetCellImageRect(int row, int column, bool inner, CellRect &rect);
    bool GetCellProgressRect(const CellInfo &info, bool inner, CellRect &rect) const;
    bool GetCellProgressRect(int row, int column, bool inner, CellRect &rect);
    int GetProgressFillWidth(const CellInfo &info, const CellRect &bar) const;
    // The size of a cell's image in its image list; null when it has none.
    const ImageSize *ImageSizeOf(const CellInfo &info, ImageSize &size) const;
    // What the painting of a cell needs of the list's state.
    CellPaintState PaintState() const;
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

    // Type-ahead: the keys typed in quick succession, as one prefix searched
    // in the find column (or handed to the parent under find column -2).
    void keyboardSearch(const QString &search) override;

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
    void OnHeaderContextMenu(const QPoint &pos);
    bool PartRect(int row, int column, int part, CellRect &rect);

    CellListParent *cellParent_;
    CellListModel *model_;
    CellDelegate *delegate_;
    std::unique_ptr<CellInfo> cellInfo_;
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
    std::string typed_;       // the type-ahead text so far
    QElapsedTimer typedTime_; // since its last key
};

} // namespace rfcal::ui
