#pragma once
#include <QDialog>

namespace rfcal::ui {

// "About Calmira": the icon, the program text, the version line and OK.
class AboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *parent = nullptr);
};

} // namespace rfcal::ui
