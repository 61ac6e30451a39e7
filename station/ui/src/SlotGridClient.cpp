/*
 * Draws the station's slot grid and hosts one hidden line edit per slot for typing a PCB/IMEI
 * number. resizeEvent and paintEvent each recompute the layout from the current client size with
 * ComputeGrid, so the frame, edits, grid lines and cells stay in step. Each cell's text and fill
 * come from MakeCell, given a snapshot of the slot, the main table and whether that slot's edit is
 * visible. A complete entry is copied into the slot and its edit is hidden again.
 */
#include "tarrowin_ui/SlotGridClient.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "tarrowin/CellText.h"
#include "tarrowin/ControlIds.h"
#include "tarrowin/GridGeometry.h"
#include "tarrowin_ui/Captions.h"

namespace tarrowin::ui {

namespace {

// These are stretch percentages for QFont::setStretch: 100 is the font's normal width and 4000 is
// the upper bound used by the clamp below.
constexpr int kFullStretch = 100;
constexpr int kMaxStretch = 4000;

QRect ToQRect(const WinRect &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

WinRect ClientRect(const QWidget &widget) { return WinRect{0, 0, widget.width(), widget.height()}; }

} // namespace

SlotGridClient::SlotGridClient(Station &station, QWidget *parent) : QWidget(parent), station_(station) {
    frame_ = WithId(new QGroupBox(this), control::kGridFrame);
    // Only the frame: the cells below must keep their colours.
    frame_->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); background: transparent; margin: 0px; }");
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        QLineEdit *edit = WithId(new QLineEdit(this), control::kFirstSlotEdit + slot);
        edit->setAlignment(Qt::AlignCenter);
        edit->hide();
        connect(edit, &QLineEdit::textChanged, this, [this, slot] { OnImeiChanged(slot); });
        edits_[slot] = edit;
    }
}

void SlotGridClient::OnImeiChanged(int slot) {
    QLineEdit *edit = edits_[slot];
    const QByteArray text = edit->text().toUtf8();
    // Only an entry of exactly kPcbImeiLength bytes is stored. Shorter or longer text leaves the
    // edit visible and the slot unchanged, and the length counts UTF-8 bytes, not characters.
    if (text.size() != static_cast<int>(Slot::kPcbImeiLength)) {
        return;
    }
    char *stored = station_.SlotAt(slot).PcbImei();
    std::memcpy(stored, text.constData(), Slot::kPcbImeiLength);
    // The slot's buffer must hold kPcbImeiLength + 1 chars for this terminator.
    stored[Slot::kPcbImeiLength] = '\0';
    // clear() emits textChanged again with empty text, which the length check above ignores.
    edit->hide();
    edit->clear();
}

void SlotGridClient::HideFailedEdits() {
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        if (station_.SlotAt(slot).State() == PortState::Failed && edits_[slot]->isVisible()) {
            edits_[slot]->hide();
            edits_[slot]->clear();
        }
    }
}

CellView SlotGridClient::Cell(int slot) const {
    return MakeCell(Snapshot(station_.SlotAt(slot), slot), station_.MainTable(), edits_[slot]->isVisible());
}

QFont SlotGridClient::CellFont() const {
    QFont font = this->font();
    // The height is the line's: ascent, descent and leading together.
    font.setPixelSize(GridLayout::kFontHeight);
    const int line = QFontMetrics(font).height();
    if (line > GridLayout::kFontHeight) {
        // Scales the size down so the whole line fits. For example, with kFontHeight 20 and a
        // measured line of 25, the size becomes 20 * 20 / 25 = 16.
        font.setPixelSize(GridLayout::kFontHeight * GridLayout::kFontHeight / line);
    }
    // Narrowed towards the requested character width.
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0) {
        // Stretch is 100 times the requested width over the measured average; for example, a
        // requested 6 against a measured 8 gives 75, three quarters of normal width. A zero
        // average is skipped so nothing divides by zero.
        font.setStretch(std::clamp(kFullStretch * GridLayout::kFontWidth / average, 1, kMaxStretch));
    }
    return font;
}

void SlotGridClient::resizeEvent(QResizeEvent *event) {
    const GridLayout layout = ComputeGrid(ClientRect(*this));
    frame_->setGeometry(layout.frameX, layout.frameY, layout.frameWidth, layout.frameHeight);
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        edits_[slot]->setGeometry(ToQRect(layout.edits[slot]));
    }
    QWidget::resizeEvent(event);
}

void SlotGridClient::paintEvent(QPaintEvent *) {
    const GridLayout layout = ComputeGrid(ClientRect(*this));
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(QPen(Qt::white, GridLayout::kPenWidth, Qt::SolidLine));
    for (const GridLine &line : layout.lines) {
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    }
    painter.setFont(CellFont());
    painter.setPen(Qt::black);
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        const CellView cell = Cell(slot);
        const QRect area = ToQRect(layout.cells[slot]);
        if (const std::optional<Rgb> colour = FillColor(cell.fill)) {
            painter.fillRect(area, QColor(colour->red, colour->green, colour->blue));
        }
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromUtf8(DrawnText(cell.text).c_str()));
    }
}

} // namespace tarrowin::ui
