#include "calmira_ui/CellListModel.h"

#include "calmira_ui/CellAlignment.h"
#include "rfcal/CellListRules.h"
#include "rfcal/CellMessages.h"

#include <algorithm>
#include <string>

namespace rfcal::ui {
namespace {

// The text request's buffer, as a list view asks with it.
constexpr int kTextRequestBytes = 260;

} // namespace

CellListModel::CellListModel(CellListParent *cellParent, QObject *parent)
    : QAbstractTableModel(parent), cellParent_(cellParent) {}

int CellListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int CellListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

bool CellListModel::InRange(const QModelIndex &index) const {
    // Accepts only valid indices from this model that fall within the current row count and column
    // count.
    return index.isValid() && index.model() == this && index.row() < rows_ && index.column() < columnCount();
}

// Refills the record from scratch: Reset clears the previous cell, then the model sets row,
// column, selection, image list and a format built from the column's alignment, and finally the
// parent's OnGetCellInfo adds content and may override any of these.
void CellListModel::FillCellInfo(CellInfo &info, int row, int column, bool selected) const {
    info.Reset();
    info.row = row;
    info.column = column;
    info.selected = selected;
    // Nothing here or in the shown view ever sets hot, so every record reaches the parent with it
    // false.
    info.hot = false; // hot tracking is refused, so there is no hot item
    info.imageList = images_;
    info.format = static_cast<std::uint32_t>(ColumnAlignment(column)) | kDtCellText;
    cellParent_->OnGetCellInfo(info);
}

// Only display, edit and check-state questions are answered; each one builds a fresh local record,
// so it does not disturb the list's shared one.
QVariant CellListModel::data(const QModelIndex &index, int role) const {
    if (!InRange(index) || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)) {
        return {};
    }
    CellInfo info;
    FillCellInfo(info, index.row(), index.column(), selected_ && selected_(index.row(), index.column()));
    // The buffer is zero-filled, so if FillDisplayInfo writes nothing the text is empty rather
    // than stack garbage; fromUtf8 stops at the first zero byte.
    char text[kTextRequestBytes] = {};
    const bool wantsText = role != Qt::CheckStateRole;
    // Text roles ask for text only; the check-state role asks for the image part, and a state
    // comes back only if kLvifState is set in the returned mask.
    DisplayInfo request{wantsText ? kLvifText : kLvifImage, text, kTextRequestBytes};
    FillDisplayInfo(info, request);
    if (wantsText) {
        return QString::fromUtf8(text);
    }
    if ((request.mask & kLvifState) == 0) {
        return {};
    }
    return request.state == kStateChecked ? Qt::Checked : Qt::Unchecked;
}

Qt::ItemFlags CellListModel::flags(const QModelIndex &index) const {
    if (!InRange(index)) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Not selected: the selection itself asks for the flags.
    CellInfo info;
    FillCellInfo(info, index.row(), index.column(), false);
    if (info.editable) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool CellListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Only Qt::EditRole or the cancelled-edit role on a cell whose flags say editable gets
    // through.
    if ((role != Qt::EditRole && role != kCancelledEditRole) || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // EndCellEdit sends a QByteArray holding the editor's UTF-8 text; any other caller's string
    // value is converted the same way.
    std::string typed = value.typeId() == QMetaType::QByteArray ? value.toByteArray().toStdString()
                                                                : value.toString().toStdString();
    const bool cancel = role == kCancelledEditRole;
    // A cancelled edit reaches the parent with a null text pointer but the typed length.
    LabelEdit edit{kLvifText, index.row(), index.column(), cancel ? nullptr : typed.data(),
                   static_cast<int>(typed.size())};
    int result = 0;
    cellParent_->OnEndLabelEdit(edit, &result); // the list never refuses an edit: the result is not read
    // Both roles are reported as changed even after a cancel, so views always refetch the cell.
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant CellListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections inside the column range have a title and alignment.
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

// A full reset, since every row's content comes from the parent; a negative count becomes zero.
void CellListModel::SetRowCount(int count) {
    beginResetModel();
    rows_ = std::max(count, 0);
    endResetModel();
}

void CellListModel::AddColumn(const QString &title, int alignment) {
    const int at = columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    columns_.push_back(Column{title, alignment});
    endInsertColumns();
}

// Anything other than 1 or 2, and any out-of-range column, reads as 0, so at most the two low
// format bits are ever set by it.
int CellListModel::ColumnAlignment(int column) const {
    if (column < 0 || column >= columnCount()) {
        return 0;
    }
    const int alignment = columns_[static_cast<std::size_t>(column)].alignment;
    return alignment == 1 || alignment == 2 ? alignment : 0;
}

} // namespace rfcal::ui
