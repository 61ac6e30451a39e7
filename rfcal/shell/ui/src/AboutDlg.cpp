/*
 * A fixed-size About box laid out in dialog units: the program's 32 pixel icon, the about text and
 * the version notice as plain labels, and an OK button that closes it through accept().
 */
#include "calmira_ui/AboutDlg.h"

#include "calmira_ui/AppIcon.h"
#include "calmira_ui/CalmiraVersion.h"
#include "calmira_ui/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

namespace rfcal::ui {
namespace {

constexpr int kIconPixels = 32;

} // namespace

AboutDlg::AboutDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(kAboutCaption);
    // 235 by 94 units come to 353 by 153 pixels.
    setFixedSize(FromDialogUnits(0, 0, 235, 94).size());
    UseTemplateFont(*this);

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(kIconPixels, kIconPixels));
    icon->setGeometry(FromDialogUnits(11, 17, 20, 20));

    auto *text = new QLabel(kAboutText, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(FromDialogUnits(40, 18, 148, 47));

    auto *notice = new QLabel(kAboutNotice, this);
    notice->setGeometry(FromDialogUnits(10, 73, 111, 8));

    auto *ok = new QPushButton("OK", this);
    // Named "1", the way the main dialog names its controls by their ids.
    ok->setObjectName("1");
    ok->setAutoDefault(false);
    // It is the only button, and as the default button it is pressed by Return.
    ok->setDefault(true);
    ok->setGeometry(FromDialogUnits(201, 7, 27, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace rfcal::ui
