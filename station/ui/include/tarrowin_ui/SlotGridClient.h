#pragma once
// The main dialog's client area: the controls above, and the slot grid
// painted from the slot records.

#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "kestrant/AppInfo.h"
#include "tarrowin/CellText.h"
#include "tarrowin/Station.h"

namespace tarrowin::ui {

class SlotGridClient : public QWidget {
    Q_OBJECT
public:
    SlotGridClient(Station &station, QWidget *parent = nullptr);

    // The PCB/IMEI edit of a slot (control 104 + slot), made hidden.
    QLineEdit *SlotEdit(int slot) const { return edits_[slot]; }
    QGroupBox *Frame() const { return frame_; }
    // Hides and empties the edits of failed slots.
    void HideFailedEdits();
    // What the slot's cell shows now.
    CellView Cell(int slot) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnImeiChanged(int slot);
    QFont CellFont() const;

    Station &station_;
    QGroupBox *frame_ = nullptr;
    std::array<QLineEdit *, Station::kSlotCount> edits_{};
};

} // namespace tarrowin::ui
