#pragma once
// The About box.

#include <QDialog>
#include <QLabel>

namespace tarrowin::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    QLabel &VersionText() { return *version_; }

private:
    QLabel *version_ = nullptr;
};

} // namespace tarrowin::ui
