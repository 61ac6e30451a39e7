#pragma once
#include "rfcal/CellInfo.h"
#include "rfcal/CellListParent.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace rfcal::ui {

// The list's model holds no cell data: the row count and the columns its
// list sets, and every cell asked of the list's parent when it is wanted.
// Cells the parent marks editable take an edited text through setData, which
// the parent gets as the end of a label edit.
class CellListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role of an edit that was cancelled: the parent hears of it without
    // a text, with the length of what had been typed.
    static constexpr int kCancelledEditRole = Qt::UserRole + 1;

    explicit CellListModel(CellListParent *cellParent, QObject *parent = nullptr);

    struct Column {
        QString title;
        int alignment; // 0 left, 1 centre, 2 right
    };

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void SetRowCount(int count);
    void AddColumn(const QString &title, int alignment);
    int ColumnAlignment(int column) const;
    // The image list every cell record carries; not owned.
    void SetImageList(const void *images) { images_ = images; }
    // Whether the view shows a cell selected, for the records of data().
    void SetSelectionQuery(std::function<bool(int, int)> selected) { selected_ = std::move(selected); }

    // Resets the record to the cell's defaults and asks the parent for it.
    void FillCellInfo(CellInfo &info, int row, int column, bool selected) const;

private:
    bool InRange(const QModelIndex &index) const;

    CellListParent *cellParent_;
    int rows_ = 0;
    std::vector<Column> columns_;
    const void *images_ = nullptr;
    std::function<bool(int, int)> selected_;
};

} // namespace rfcal::ui
