/*
 * Builds the About box. The program icon sits at 32 pixels on the left, the caption text and one
 * fixed line are on the right, and an OK button below accepts the dialog.
 */
#include "tarrowin_ui/CAboutDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "tarrowin/ControlIds.h"
#include "tarrowin/StationController.h"
#include "tarrowin_ui/Captions.h"
#include "tarrowin_ui/ProgramIcon.h"

namespace tarrowin::ui {

namespace {
constexpr int kIconPixels = 32;
} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle("About Tarrowin");
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    icon_ = new QLabel(this);
    icon_->setPixmap(ProgramIcon().pixmap(kIconPixels, kIconPixels));
    top->addWidget(icon_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    // This is the only label with a control id, so a caption pass over the dialog can reword it;
    // the other label keeps its fixed text.
    version_ = WithId(new QLabel(this), control::kAboutText);
    version_->setText(StationController::kCaption);
    texts->addWidget(version_);
    texts->addWidget(new QLabel("For Tolmar/Drelo/Sulm", this));
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto *ok = new QPushButton("OK", this);
    // Not auto-default, so Enter does not press it just because it has focus.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

} // namespace tarrowin::ui
