// Each cell's painting (check box, image, progress bar, text and the focus
// rectangle, all from a copy of the cell's record) and its in-place editor.
#include "calmira_ui/CellDelegate.h"

#include "calmira_ui/CellEdit.h"
#include "calmira_ui/CellListCtrl.h"
#include "rfcal/CellLayout.h"

#include <QPainter>
#include <QStyleOptionViewItem>
#include <qdrawutil.h>

namespace rfcal::ui {
namespace {

constexpr std::uint32_t kDtEndEllipsis = 0x8000;
constexpr std::uint32_t kDtAlignMask = 3;
constexpr int kTextIndent = 2;
constexpr int kEdgeWidth = 2;

QRect ToQRect(const CellRect &rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

QColor FromColorRef(ColorRef colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

int TextFlags(std::uint32_t format) {
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    switch (format & kDtAlignMask) {
    case kDtCenter:
        return flags | Qt::AlignHCenter;
    case kDtRight:
        return flags | Qt::AlignRight;
    default:
        return flags | Qt::AlignLeft;
    }
}

} // namespace

CellDelegate::CellDelegate(CellListCtrl *list) : QStyledItemDelegate(list), list_(list) {}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const {
    return new CellEdit(list_, parent, index.row(), index.column(), list_->GetEndEditOnKillFocus());
}

void CellDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void CellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const {
    const CellInfo info = *list_->GetCellInfo(index.row(), index.column());
    const CellRect area = EditRect(list_->GetCellTextRect(info), list_->viewport()->width());
    editor->setGeometry(area.left, area.top, area.Width(), area.Height());
}

QColor CellDelegate::RoleColour(ColourRole role) const {
    const QPalette &palette = list_->palette();
    switch (role) {
    case ColourRole::Window:
        return palette.color(QPalette::Base);
    case ColourRole::Highlight:
        return palette.color(QPalette::Highlight);
    case ColourRole::HighlightText:
        return palette.color(QPalette::HighlightedText);
    case ColourRole::HotLight:
        return palette.color(QPalette::Link);
    case ColourRole::BtnFace:
        return palette.color(QPalette::Button);
    case ColourRole::WindowText:
        return palette.color(QPalette::Text);
    }
    return palette.color(QPalette::Text);
}

QColor CellDelegate::BkColour(const CellInfo &info, bool plain) const {
    return RoleColour(CellBkColour(info, plain, list_->PaintState()));
}

QColor CellDelegate::TextColour(const CellInfo &info, bool plain) const {
    return RoleColour(CellTextColour(info, plain, list_->PaintState()));
}

QColor CellDelegate::AreaColour(const CellInfo &info) const {
    return BkColour(info, AreaPlain(info, list_->PaintState()));
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    // A copy: the list's one record is refilled by any further cell question.
    const CellInfo info = *list_->GetCellInfo(index.row(), index.column());
    const QRect &rect = option.rect;
    const CellRect cell{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    painter->save();
    if (info.checkBox) {
        DrawCellCheck(painter, info, cell);
    }
    if (info.image != -1) {
        DrawCellImage(painter, info, cell);
    }
    if (info.progressMax > 0) {
        DrawCellProgress(painter, info, cell);
    }
    DrawCellText(painter, info, cell);
    painter->restore();
}

void CellDelegate::DrawCellCheck(QPainter *painter, const CellInfo &info, const CellRect &cell) const {
    CellRect outer;
    CellRect inner;
    CellCheckRect(info, cell, false, outer);
    CellCheckRect(info, cell, true, inner);
    painter->fillRect(ToQRect(outer), BkColour(info, info.checkPlain || info.noSelect));
    QStyleOptionViewItem option;
    option.initFrom(list_);
    option.rect = ToQRect(inner);
    option.state |= (info.checkState & kDfcsChecked) != 0 ? QStyle::State_On : QStyle::State_Off;
    list_->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, painter, list_);
}

void CellDelegate::DrawCellImage(QPainter *painter, const CellInfo &info, const CellRect &cell) const {
    ImageSize size;
    const ImageSize *known = list_->ImageSizeOf(info, size);
    CellRect outer;
    CellRect inner;
    if (!CellImageRect(info, cell, known, false, outer) || !CellImageRect(info, cell, known, true, inner)) {
        return;
    }
    const QColor blend = BkColour(info, false);
    painter->fillRect(ToQRect(outer), BkColour(info, info.imagePlain || info.noSelect));
    const QPixmap &picture =
        (*static_cast<const CellImageList *>(info.imageList))[static_cast<std::size_t>(info.image)];
    painter->drawPixmap(QPoint(inner.left, inner.top), picture, QRect(0, 0, inner.Width(), inner.Height()));
    if (!info.noSelect && info.selected && info.imageSelStyle != kIldNormal) {
        painter->save();
        painter->setOpacity(0.5);
        painter->fillRect(ToQRect(inner), blend);
        painter->restore();
    }
}

void CellDelegate::DrawCellProgress(QPainter *painter, const CellInfo &info, const CellRect &cell) const {
    ImageSize size;
    const ImageSize *known = list_->ImageSizeOf(info, size);
    CellRect bar;
    CellProgressRect(info, cell, known, false, bar);
    const QRect area = ToQRect(CellTextRect(info, cell, known));
    painter->save();
    painter->setClipRegion(QRegion(area).subtracted(QRegion(ToQRect(bar))));
    painter->fillRect(area, AreaColour(info));
    painter->restore();
    if (info.progressEdge != 0) {
        qDrawShadePanel(painter, ToQRect(bar), list_->palette(), true, kEdgeWidth);
    }
    CellProgressRect(info, cell, known, true, bar);
    painter->fillRect(ToQRect(bar), RoleColour(ColourRole::Window));
    if (info.progressPos > 0) {
        bar.right = bar.left + ProgressFillWidth(info, bar);
        painter->fillRect(ToQRect(bar), info.progressColor == kClrDefault ? RoleColour(ColourRole::Highlight)
                                                                          : FromColorRef(info.progressColor));
    }
}

void CellDelegate::DrawCellText(QPainter *painter, const CellInfo &info, const CellRect &cell) const {
    ImageSize size;
    const ImageSize *known = list_->ImageSizeOf(info, size);
    const bool hasBar = info.progressMax > 0;
    CellRect r = CellTextRect(info, cell, known);
    if (hasBar) {
        CellProgressRect(info, cell, known, true, r);
    }
    const QRect focusArea = ToQRect(r);
    if (info.text.empty()) {
        if (!hasBar) {
            painter->fillRect(focusArea, AreaColour(info));
        }
    } else {
        QFont font = painter->font();
        font.setBold(info.bold || font.bold());
        font.setItalic(info.italic || font.italic());
        painter->setFont(font);
        const QString text = QString::fromStdString(info.text);
        const int flags = TextFlags(info.format);
        auto shown = [&](const QRect &area) {
            return (info.format & kDtEndEllipsis) != 0
                       ? painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width())
                       : text;
        };
        if (!hasBar) {
            const QRect area = focusArea.adjusted(kTextIndent, 0, 0, 0);
            painter->fillRect(focusArea, AreaColour(info));
            painter->setPen(TextColour(info, info.noSelect));
            painter->setBackgroundMode(Qt::OpaqueMode);
            painter->setBackground(BkColour(info, info.noSelect));
            painter->drawText(area, flags, shown(area));
            painter->setBackgroundMode(Qt::TransparentMode);
        } else {
            CellRect filled = r;
            filled.right = r.left + ProgressFillWidth(info, r);
            const QRect fill = ToQRect(filled);
            painter->save();
            painter->setClipRect(fill);
            painter->setPen(info.progressTextColor == kClrDefault ? RoleColour(ColourRole::HighlightText)
                                                                  : FromColorRef(info.progressTextColor));
            painter->drawText(focusArea, flags, shown(focusArea));
            painter->restore();
            painter->save();
            painter->setClipRegion(QRegion(focusArea).subtracted(QRegion(fill)));
            painter->setPen(TextColour(info, true));
            painter->drawText(focusArea, flags, shown(focusArea));
            painter->restore();
        }
    }
    const CellPaintState state = list_->PaintState();
    if (state.cellFocus && info.column == state.focusColumn && state.hasFocus &&
        info.row == list_->GetFocusedRow()) {
        // A dotted frame on the cell's edge; the style's focus frame would tint the whole cell.
        painter->setPen(QPen(TextColour(info, info.noSelect), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(focusArea.adjusted(0, 0, -1, -1));
    }
}

} // namespace rfcal::ui
