#pragma once
// The About box: the program icon, the version text, a line and OK.

#include <QDialog>
#include <QLabel>

namespace tarrowin::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    QLabel &VersionText() { return *version_; }
    QLabel &Icon() { return *icon_; }

private:
    QLabel *version_ = nullptr;
    QLabel *icon_ = nullptr;
};

} // namespace tarrowin::ui
