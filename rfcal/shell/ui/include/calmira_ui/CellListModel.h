#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace rfcal::ui {

class CellListCtrl;

// The list's model holds no cell data: the row count the list sets, the
// columns, and every cell asked of the list when the view wants it.
class CellListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellListModel(CellListCtrl *list);

    struct Column {
        QString title;
        int alignment; // 0 left, 1 centre, 2 right
    };

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetRowCount(int count);
    void AddColumn(const QString &title, int alignment);
    int ColumnAlignment(int column) const;

private:
    CellListCtrl *list_;
    int rows_ = 0;
    std::vector<Column> columns_;
};

} // namespace rfcal::ui
