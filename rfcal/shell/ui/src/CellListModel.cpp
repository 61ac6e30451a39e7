#include "calmira_ui/CellListModel.h"

#include "calmira_ui/CellAlignment.h"
#include "calmira_ui/CellListCtrl.h"
#include "rfcal/CellListRules.h"

namespace rfcal::ui {
namespace {

// The text request's buffer, as a list view asks with it.
constexpr int kTextRequestBytes = 260;

} // namespace

CellListModel::CellListModel(CellListCtrl *list) : QAbstractTableModel(list), list_(list) {}

int CellListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int CellListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CellListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::CheckStateRole)) {
        return {};
    }
    const CellInfo *info = list_->GetCellInfo(index.row(), index.column());
    char text[kTextRequestBytes] = {};
    DisplayInfo request{role == Qt::DisplayRole ? kLvifText : kLvifImage, text, kTextRequestBytes};
    FillDisplayInfo(*info, request);
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(text);
    }
    if ((request.mask & kLvifState) == 0) {
        return {};
    }
    return request.state == kStateChecked ? Qt::Checked : Qt::Unchecked;
}

QVariant CellListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    const Column &column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) {
        return column.title;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(CellAlignment(column.alignment));
    }
    return {};
}

void CellListModel::SetRowCount(int count) {
    beginResetModel();
    rows_ = count;
    endResetModel();
}

void CellListModel::AddColumn(const QString &title, int alignment) {
    const int at = columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    columns_.push_back(Column{title, alignment});
    endInsertColumns();
}

int CellListModel::ColumnAlignment(int column) const {
    const QVariant alignment = headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    const auto flags = alignment.value<Qt::Alignment>();
    if (flags & Qt::AlignHCenter) {
        return 1;
    }
    return flags & Qt::AlignRight ? 2 : 0;
}

} // namespace rfcal::ui
