#pragma once
#include <QLineEdit>
#include <string>

namespace rfcal::ui {

class CellListCtrl;

// The in-place editor over one cell: opens with its text selected, ends on
// Return (accept), Escape (cancel) or the loss of the focus, hands the text
// to its list and goes.
class CellEdit : public QLineEdit {
    Q_OBJECT
public:
    CellEdit(CellListCtrl *list, QWidget *parent, int row, int column, bool endOnKillFocus);

    // Font, starting text, focus and the whole text selected; the list calls
    // it once the box is placed.
    void Create(int alignment, const std::string &text);
    void SetEndOnKillFocus(bool end) { endOnKillFocus_ = end; }
    void EndEdit(bool cancel, int key);
    // Leaves without telling the list (the list is going away).
    void Drop() { ending_ = true; }
    bool Ending() const { return ending_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    CellListCtrl *list_;
    int row_;
    int column_;
    bool endOnKillFocus_;
    bool ending_ = false;
};

} // namespace rfcal::ui
