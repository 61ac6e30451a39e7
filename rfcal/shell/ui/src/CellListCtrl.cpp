#include "calmira_ui/CellListCtrl.h"

#include "calmira_ui/CellDelegate.h"
#include "calmira_ui/CellEdit.h"
#include "calmira_ui/CellListModel.h"
#include "calmira_ui/ResourceStrings.h"
#include "rfcal/CellListRules.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace rfcal::ui {
namespace {

constexpr int kMinEditWidth = 5;
constexpr int kEmptyTextGap = 10;
constexpr int kRowPadding = 4; // rows as tight as a report list's, not a table's

} // namespace

CellListCtrl::CellListCtrl(CellListParent *cellParent, QWidget *parent)
    : QTableView(parent), cellParent_(cellParent), model_(new CellListModel(cellParent, this)),
      delegate_(new CellDelegate(this)), cellInfo_(std::make_unique<CellInfo>()) {
    model_->SetSelectionQuery([this](int row, int column) { return IsCellSelected(row, column); });
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setMouseTracking(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0); // a column may be narrower than an editor needs
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &CellListCtrl::OnHeaderContextMenu);
}

CellListCtrl::~CellListCtrl() {
    // An edit still open is dropped: its parent hears nothing of it.
    if (activeEdit_) {
        activeEdit_->Drop();
    }
}

void CellListCtrl::FitRowHeight() {
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
}

void CellListCtrl::changeEvent(QEvent *event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitRowHeight();
    }
}

void CellListCtrl::AddColumn(const QString &title, int width, int alignment) {
    model_->AddColumn(title, alignment);
    setColumnWidth(model_->columnCount() - 1, width);
}

void CellListCtrl::SetItemCount(int count) { model_->SetRowCount(count); }

int CellListCtrl::GetItemCount() const { return model_->rowCount(); }

int CellListCtrl::GetColumnCount() const { return model_->columnCount(); }

void CellListCtrl::SetImageList(const CellImageList *images) { model_->SetImageList(images); }

void CellListCtrl::SetEmptyText(unsigned resourceId) { emptyText_ = ResourceString(resourceId); }

void CellListCtrl::SetEndEditOnKillFocus(bool on) {
    endEditOnKillFocus_ = on;
    if (activeEdit_) {
        activeEdit_->SetEndOnKillFocus(on);
    }
}

CellInfo *CellListCtrl::GetCellInfo(int row, int column) {
    model_->FillCellInfo(*cellInfo_, row, column, IsCellSelected(row, column));
    return cellInfo_.get();
}

int CellListCtrl::GetFocusedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool CellListCtrl::IsCellSelected(int row, int column) const {
    const bool rowSelected =
        selectionModel() != nullptr && selectionModel()->isRowSelected(row, QModelIndex());
    return rfcal::IsCellSelected(rowSelected, column, IsFullRowSelect(), hasFocus(), showSelAlways_);
}

bool CellListCtrl::IsFullRowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }

int CellListCtrl::GetColumnAlignment(int column) const { return model_->ColumnAlignment(column); }

bool CellListCtrl::GetCellRect(int row, int column, CellRect &rect) const {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) {
        return false;
    }
    // The area the view hands the painter: the cell without its grid lines.
    const int grid = showGrid() ? 1 : 0;
    const int left = columnViewportPosition(column);
    const int top = rowViewportPosition(row);
    rect = CellRect{left, top, left + columnWidth(column) - grid, top + rowHeight(row) - grid};
    return true;
}

const ImageSize *CellListCtrl::ImageSizeOf(const CellInfo &info, ImageSize &size) const {
    const auto *images = static_cast<const CellImageList *>(info.imageList);
    if (images == nullptr || info.image < 0 || static_cast<std::size_t>(info.image) >= images->size()) {
        return nullptr;
    }
    const QPixmap &picture = (*images)[static_cast<std::size_t>(info.image)];
    size = ImageSize{picture.width(), picture.height()};
    return &size;
}

CellRect CellListCtrl::GetCellTextRect(const CellInfo &info) const {
    CellRect cell;
    GetCellRect(info.row, info.column, cell);
    ImageSize size;
    return CellTextRect(info, cell, ImageSizeOf(info, size));
}

bool CellListCtrl::GetCellCheckRect(const CellInfo &info, bool inner, CellRect &rect) const {
    CellRect cell;
    return GetCellRect(info.row, info.column, cell) && CellCheckRect(info, cell, inner, rect);
}

bool CellListCtrl::GetCellImageRect(const CellInfo &info, bool inner, CellRect &rect) const {
    CellRect cell;
    ImageSize size;
    return GetCellRect(info.row, info.column, cell) &&
           CellImageRect(info, cell, ImageSizeOf(info, size), inner, rect);
}

bool CellListCtrl::GetCellProgressRect(const CellInfo &info, bool inner, CellRect &rect) const {
    CellRect cell;
    ImageSize size;
    return GetCellRect(info.row, info.column, cell) &&
           CellProgressRect(info, cell, ImageSizeOf(info, size), inner, rect);
}

bool CellListCtrl::GetCellTextRect(int row, int column, CellRect &rect) {
    if (!GetCellRect(row, column, rect)) {
        return false;
    }
    rect = GetCellTextRect(*GetCellInfo(row, column));
    return true;
}

bool CellListCtrl::GetCellCheckRect(int row, int column, bool inner, CellRect &rect) {
    CellRect cell;
    return GetCellRect(row, column, cell) && GetCellCheckRect(*GetCellInfo(row, column), inner, rect);
}

bool CellListCtrl::GetCellImageRect(int row, int column, bool inner, CellRect &rect) {
    CellRect cell;
    return GetCellRect(row, column, cell) && GetCellImageRect(*GetCellInfo(row, column), inner, rect);
}

bool CellListCtrl::GetCellProgressRect(int row, int column, bool inner, CellRect &rect) {
    CellRect cell;
    return GetCellRect(row, column, cell) && GetCellProgressRect(*GetCellInfo(row, column), inner, rect);
}

int CellListCtrl::GetProgressFillWidth(const CellInfo &info, const CellRect &bar) const {
    return ProgressFillWidth(info, bar);
}

CellPaintState CellListCtrl::PaintState() const {
    return CellPaintState{cellFocus_, focusColumn_, hasFocus(), -1, IsFullRowSelect()};
}

bool CellListCtrl::CellHitTest(const QPoint &point, CellHit &hit) {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return false;
    }
    hit.row = index.row();
    hit.column = index.column();
    const CellInfo *info = GetCellInfo(hit.row, hit.column);
    CellRect part;
    hit.onCheck = GetCellCheckRect(*info, true, part) && part.Contains(point.x(), point.y());
    hit.onImage = GetCellImageRect(*info, true, part) && part.Contains(point.x(), point.y());
    return true;
}

int CellListCtrl::ToolHitTest(const QPoint &point) {
    if (activeEdit_) {
        return -1;
    }
    const QModelIndex index = indexAt(point);
    return index.isValid() ? CellToolId(index.row(), index.column()) : -1;
}

bool CellListCtrl::PartRect(int row, int column, int part, CellRect &rect) {
    const CellInfo info = *GetCellInfo(row, column);
    switch (part) {
    case 1:
        return GetCellCheckRect(info, true, rect);
    case 2:
        return GetCellImageRect(info, true, rect);
    case 3:
        if (!GetCellRect(row, column, rect)) {
            return false;
        }
        rect = GetCellTextRect(info);
        return true;
    default:
        return GetCellRect(row, column, rect);
    }
}

void CellListCtrl::InvalidateCells(int firstRow, int lastRow, int column, int part) {
    if (GetItemCount() == 0 || !ClipRowsToView(firstRow, lastRow)) {
        return;
    }
    QRect area;
    for (const int row : {firstRow, lastRow}) {
        CellRect rect;
        if (PartRect(row, column, part, rect)) {
            area |= QRect(rect.left, rect.top, rect.Width(), rect.Height());
        }
    }
    if (!area.isEmpty()) {
        viewport()->update(area);
    }
}

bool CellListCtrl::ClipRowsToView(int &first, int &last) const {
    const int top = std::max(rowAt(0), 0);
    const int height = GetItemCount() > 0 ? std::max(rowHeight(top), 1) : 1;
    return rfcal::ClipRowsToView(first, last, top, viewport()->height() / height, GetItemCount());
}

void CellListCtrl::MoveFocusColumn(int column) {
    if (const auto moved =
            AskFocusColumnMove(cellFocus_, focusColumn_, column, GetColumnCount(), *cellParent_)) {
        SetFocusColumn(*moved);
    }
}

void CellListCtrl::SetFocusColumn(int column) {
    EnsureColumnVisible(column);
    const int old = focusColumn_;
    focusColumn_ = column;
    int first = 0;
    int last = GetItemCount() - 1;
    if (last < 0 || !ClipRowsToView(first, last)) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        if (IsCellSelected(row, 0)) {
            InvalidateCell(row, row, old);
            InvalidateCell(row, row, column);
        }
    }
}

void CellListCtrl::EnsureColumnVisible(int column) {
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    const int x = columnViewportPosition(column);
    if (x < 0 || x + columnWidth(column) > viewport()->width()) {
        // Brings the column's left edge to the view's; a bar that scrolls
        // per item counts columns, not pixels.
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(horizontalScrollMode() == QAbstractItemView::ScrollPerItem
                          ? horizontalHeader()->visualIndex(column)
                          : bar->value() + x);
        viewport()->update();
    }
}

CellEdit *CellListCtrl::BeginCellEdit(int row, int column) {
    // Every refusal comes before the scroll, which would accept an open edit.
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount() ||
        columnWidth(column) < kMinEditWidth) {
        return nullptr;
    }
    const CellInfo info = *GetCellInfo(row, column);
    if (!info.editable) {
        return nullptr;
    }
    std::string text = info.text;
    if (!OfferEditStart(*cellParent_, row, column, text)) {
        return nullptr;
    }
    const QModelIndex index = model_->index(row, column);
    scrollTo(index);
    const int alignment = GetColumnAlignment(column);
    EndActiveEdit(false);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    auto *edit = static_cast<CellEdit *>(delegate_->createEditor(viewport(), option, index));
    activeEdit_ = edit;
    delegate_->updateEditorGeometry(edit, option, index);
    edit->Create(alignment, text);
    return edit;
}

void CellListCtrl::EndCellEdit(int row, int column, const std::string &text, bool cancel, int key) {
    activeEdit_ = nullptr;
    lastEndKey_ = key;
    setFocus(Qt::OtherFocusReason);
    model_->setData(model_->index(row, column), QByteArray::fromStdString(text),
                    cancel ? CellListModel::kCancelledEditRole : Qt::EditRole);
    InvalidateCellText(row, row, column);
}

void CellListCtrl::EndActiveEdit(bool cancel) {
    if (activeEdit_) {
        activeEdit_->EndEdit(cancel, 0);
    }
}

void CellListCtrl::ForgetActiveEdit(CellEdit *edit) {
    if (activeEdit_ == edit) {
        activeEdit_ = nullptr;
    }
}

void CellListCtrl::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!cellFocus_) {
        QTableView::keyPressEvent(event);
    } else if ((isReturn && editOnReturn_) || (key == Qt::Key_F2 && editOnF2_)) {
        BeginCellEdit(GetFocusedRow(), focusColumn_);
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int before = focusColumn_;
        MoveFocusColumn(key == Qt::Key_Left ? before - 1 : before + 1);
        if (focusColumn_ != before) {
            const int row = GetFocusedRow();
            InvalidateCell(row, row, before);
            InvalidateCell(row, row, focusColumn_);
        }
    } else {
        QTableView::keyPressEvent(event);
    }
    // Return never reaches the dialog, and Left and Right never scroll.
    if (isReturn || key == Qt::Key_Left || key == Qt::Key_Right) {
        event->accept();
    }
}

void CellListCtrl::mousePressEvent(QMouseEvent *event) {
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    CellHit hit;
    if (CellHitTest(event->position().toPoint(), hit)) {
        MoveFocusColumn(hit.column);
        cellParent_->OnCellClick(hit);
    }
}

void CellListCtrl::mouseDoubleClickEvent(QMouseEvent *event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !editOnDblClick_) {
        return;
    }
    CellHit hit;
    if (CellHitTest(event->position().toPoint(), hit) && !hit.onCheck && !hit.onImage) {
        BeginCellEdit(hit.row, hit.column);
    }
}

void CellListCtrl::mouseMoveEvent(QMouseEvent *event) {
    event->accept(); // the list never sees the pointer move: no drag selection, no hot item
}

void CellListCtrl::wheelEvent(QWheelEvent *event) {
    EndActiveEdit(false);
    QTableView::wheelEvent(event);
}

void CellListCtrl::scrollContentsBy(int dx, int dy) {
    EndActiveEdit(false);
    QTableView::scrollContentsBy(dx, dy);
}

void CellListCtrl::paintEvent(QPaintEvent *event) {
    QTableView::paintEvent(event);
    if (GetItemCount() != 0 || emptyText_.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.setBackgroundMode(Qt::TransparentMode);
    const QRect area = viewport()->rect().adjusted(0, kEmptyTextGap, 0, 0);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyText_);
}

bool CellListCtrl::viewportEvent(QEvent *event) {
    if (event->type() != QEvent::ToolTip) {
        return QTableView::viewportEvent(event);
    }
    auto *help = static_cast<QHelpEvent *>(event);
    const int tool = toolTips_ ? ToolHitTest(help->pos()) : -1;
    const QModelIndex index = indexAt(help->pos());
    const std::string tip =
        tool > 0 && index.isValid() ? CutToolTipText(GetCellInfo(index.row(), index.column())->toolTip) : "";
    if (tip.empty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), QString::fromStdString(tip), viewport());
    return true;
}

void CellListCtrl::keyboardSearch(const QString &search) {
    // Keys typed within the input interval make one text, as a list view
    // collects them; the search then starts again at the focused row.
    const bool goesOn = !search.isEmpty() && typedTime_.isValid() &&
                        typedTime_.elapsed() < QApplication::keyboardInputInterval();
    typed_ = (goesOn ? typed_ : std::string()) + search.toStdString();
    typedTime_.start();
    const int start = GetFocusedRow();
    int row = -1;
    if (findColumn_ == -2) {
        row = cellParent_->OnFindItem(FindItem{kLvfiString | kLvfiPartial, typed_.c_str(), start});
    } else {
        const int column = findColumn_ == -1 ? focusColumn_ : findColumn_;
        row = FindCellRow(GetItemCount(), start, typed_, [&](int r) { return GetCellInfo(r, column)->text; });
    }
    if (row >= 0 && row < GetItemCount()) {
        setCurrentIndex(model_->index(row, std::max(focusColumn_, 0)));
    }
}

void CellListCtrl::OnHeaderContextMenu(const QPoint &pos) {
    const QPoint global = horizontalHeader()->mapToGlobal(pos);
    cellParent_->OnHeaderRClick(HeaderClick{horizontalHeader()->logicalIndexAt(pos), global.x(), global.y()});
}

} // namespace rfcal::ui
