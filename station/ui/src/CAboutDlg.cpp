#include "tarrowin_ui/CAboutDlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "tarrowin/ControlIds.h"
#include "tarrowin/StationController.h"
#include "tarrowin_ui/Captions.h"

namespace tarrowin::ui {

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle("About Tarrowin");
    auto *layout = new QVBoxLayout(this);
    version_ = WithId(new QLabel(this), control::kAboutText);
    version_->setText(StationController::kCaption);
    layout->addWidget(version_);
    layout->addWidget(new QLabel("For Tolmar/Drelo/Sulm", this));
    auto *ok = new QPushButton("OK", this);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

} // namespace tarrowin::ui
