/*
 * A Qt dialog that creates its controls from a table of dialog-unit rows and wires each button to
 * a member of the CalFileDlg core. It answers the core's view calls and relays the cell list's
 * questions to the core. Construction must run CreateControls before OnInitDialog, because the
 * second uses list_ and the labels the first creates. Clicks on the path label arrive as a
 * CommandEvent and start file selection. The labels keep the raw bytes of the path and feedback,
 * so ReadControls returns exactly what ShowControls was given.
 */
#include "calmira_ui/CalFileDlgWidget.h"

#include "calmira_ui/AboutDlg.h"
#include "calmira_ui/AppIcon.h"
#include "calmira_ui/CalmiraVersion.h"
#include "calmira_ui/CellListCtrl.h"
#include "calmira_ui/CommandEvent.h"
#include "calmira_ui/DialogUnits.h"
#include "calmira_ui/Hyperlink.h"
#include "calmira_ui/ResourceStrings.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace rfcal::ui {
namespace {

// Control ids also serve as object names, which is how findChild and the hyperlink code locate
// each control.
constexpr int kPathId = 1000;
constexpr int kReadId = 1001;
constexpr int kFeedbackId = 1002;
constexpr int kListId = 1011;
constexpr int kLittleEndianId = 1020;
constexpr int kCreateEmptyId = 1014;
// Rows shown before any file sets the field count.
constexpr int kInitialItemCount = 300;

enum class Kind { Label, Button, List, CheckBox };

struct ControlRow {
    int id;
    Kind kind;
    const char *text;
    int x, y, width, height;
};

// Dialog template 102 in its tab order, in dialog units.
constexpr ControlRow kControls[] = {
    {kPathId, Kind::Label, "Click to select RF bin file", 2, 17, 368, 17},
    {kReadId, Kind::Button, "Read", 253, 54, 22, 14},
    {kFeedbackId, Kind::Label, "Feedback", 2, 43, 368, 21},
    {kListId, Kind::List, "List1", 2, 72, 368, 218},
    {1004, Kind::Button, "Copy to Clipboard", 2, 297, 83, 14},
    {1009, Kind::Button, "Convert Ver1 to Ver2", 88, 296, 83, 14},
    {1012, Kind::Button, "Convert Ver2 to Ver3", 175, 296, 83, 14},
    {1013, Kind::Button, "Convert Ver3 to Ver5", 2, 314, 83, 14},
    {1018, Kind::Button, "Convert Ver5 to Ver6", 88, 314, 83, 14},
    {1015, Kind::Button, "Zero Freq Comp", 2, 332, 83, 14},
    {1016, Kind::Button, "Zero Temp Comp", 88, 332, 83, 14},
    {kCreateEmptyId, Kind::Button, "Create Empty Ver6", 174, 332, 83, 14},
    {1010, Kind::Button, "Save", 324, 296, 46, 14},
    {2, Kind::Button, "Quit", 324, 314, 46, 14},
    {kLittleEndianId, Kind::CheckBox, "Little Endian", 2, 6, 60, 10},
};

// Plain text, so characters in a file name that look like markup still show literally; the box
// frame outlines the label.
QLabel *BorderedLabel(const char *text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

} // namespace

CalFileDlgWidget::CalFileDlgWidget(FileChooser &files, MessageSink &messages, QWidget *parent)
    : QDialog(parent), files_(files), messages_(messages),
      core_(std::make_unique<CalFileDlg>(static_cast<CalFileView *>(this))) {
    // Caption, system menu and minimise box; the fixed size leaves no maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Calmira file");
    // 377 by 355 units: (377 * 3 + 1) / 2 = 566 wide and (355 * 13 + 4) / 8 = 577 high.
    setFixedSize(FromDialogUnits(0, 0, 377, 355).size());
    UseTemplateFont(*this);
    CreateControls();
    OnInitDialog();
}

CalFileDlgWidget::~CalFileDlgWidget() = default;

void CalFileDlgWidget::CreateControls() {
    // Children are created in table order, which gives Qt's default tab order.
    for (const ControlRow &row : kControls) {
        QWidget *control = nullptr;
        switch (row.kind) {
        case Kind::Label:
            control = BorderedLabel(row.text, this);
            break;
        case Kind::List:
            // The list is given this dialog as its CellListParent, so its cell requests come back
            // here and then go to the core.
            control = list_ = new CellListCtrl(static_cast<CellListParent *>(this), this);
            break;
        case Kind::CheckBox:
            control = littleEndian_ = new QCheckBox(row.text, this);
            // clicked fires only for user clicks, so ShowControls's setChecked does not call
            // OnLittleEndian again.
            connect(littleEndian_, &QCheckBox::clicked, this, [this] { core_->OnLittleEndian(); });
            break;
        case Kind::Button: {
            auto *button = new QPushButton(row.text, this);
            // With no button auto-default, Return is left to keyPressEvent.
            button->setAutoDefault(false);
            control = button;
            break;
        }
        }
        // The id becomes the name; MakeDlgItemHyperlink and the lookups below depend on it.
        control->setObjectName(QString::number(row.id));
        control->setGeometry(FromDialogUnits(row.x, row.y, row.width, row.height));
    }
    path_ = findChild<QLabel *>(QString::number(kPathId));
    feedback_ = findChild<QLabel *>(QString::number(kFeedbackId));
    // Read and Create Empty Ver6 are created but not shown; Read is also disabled.
    for (const int hidden : {kReadId, kCreateEmptyId}) {
        findChild<QWidget *>(QString::number(hidden))->hide();
    }
    findChild<QWidget *>(QString::number(kReadId))->setEnabled(false);

    // Each id is paired with a core member; Create Empty Ver6 (1014) is not in the table, and Read
    // and Quit are connected separately below.
    const std::pair<int, void (CalFileDlg::*)()> commands[] = {
        {1004, &CalFileDlg::OnCopyToClipboard},
        {1009, &CalFileDlg::OnConvertVer1ToVer2},
        {1010, &CalFileDlg::OnSave},
        {1012, &CalFileDlg::OnConvertVer2ToVer3},
        {1013, &CalFileDlg::OnConvertVer3ToVer5},
        {1018, &CalFileDlg::OnConvertVer5ToVer6},
        {1015, &CalFileDlg::OnZeroFreqComp},
        {1016, &CalFileDlg::OnZeroTempComp},
    };
    for (const auto &[id, handler] : commands) {
        connect(findChild<QPushButton *>(QString::number(id)), &QPushButton::clicked, this,
                [this, handler] { (core_.get()->*handler)(); });
    }
    connect(findChild<QPushButton *>(QString::number(kReadId)), &QPushButton::clicked, this,
            [this] { core_->ReadRfFile(); });
    // Quit (id 2) rejects the dialog, as Escape does.
    connect(findChild<QPushButton *>("2"), &QPushButton::clicked, this, &QDialog::reject);
}

void CalFileDlgWidget::OnInitDialog() {
    // No system menu to extend here: the About entry is in the context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // For id 101 this is the About menu text; an empty string would leave the menu without the
    // entry.
    const QString aboutText = ResourceString(kIdsAboutBox);
    if (!aboutText.isEmpty()) {
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        addAction(separator);
        auto *about = new QAction(aboutText, this);
        // The entry goes through OnSysCommand with the About id, as a system menu command would.
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(kIdmAboutBox); });
        addAction(about);
    }
    setWindowIcon(AppIcon());
    // After this, a click on the path label sends CommandEvent(1000, 0) to this dialog, which
    // event() handles.
    MakeDlgItemHyperlink(this, kPathId);

    // Three columns are added; type-ahead searches the "Dec Value" column, and a cell edit starts
    // only on a double-click.
    list_->setShowGrid(true);
    list_->SetItemCount(kInitialItemCount);
    list_->AddColumn("Variable", 350, 0);
    list_->AddColumn("Dec Value", 75, 0);
    list_->AddColumn("Hex Value", 75, 0);
    list_->SetFindColumn(1);
    list_->SetEditOnReturn(false);
    list_->SetEditOnF2(false);
    list_->SetEditOnDblClick(true);
    // The core is initialised only after the list has its rows and columns.
    core_->InitDialogMembers();
    list_->setFocus(Qt::OtherFocusReason);
}

void CalFileDlgWidget::OnSysCommand(int command) {
    // The low four bits are ignored, so 0x0013 & 0xFFF0 gives 0x0010 and still opens the box.
    if ((command & 0xFFF0) == kIdmAboutBox) {
        AboutDlg about(this);
        about.exec();
    }
}

void CalFileDlgWidget::OnOK() {
    // The core reads the controls into its members before the dialog closes.
    core_->UpdateData(true);
    accept();
}

bool CalFileDlgWidget::event(QEvent *event) {
    // Every CommandEvent is consumed; only id 1000 with code 0 does anything.
    if (event->type() == CommandEvent::EventType()) {
        const auto *command = static_cast<CommandEvent *>(event);
        if (command->Id() == kPathId && command->Code() == 0) {
            core_->OnSelectFile();
        }
        return true;
    }
    return QDialog::event(event);
}

// These keys arrive only when the focused child does not take them itself.
void CalFileDlgWidget::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return on a focused push button clicks it; anywhere else it acts as OK.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
        } else {
            OnOK();
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CalFileDlgWidget::ShowControls(const ControlValues &values) {
    // The labels only show the texts; their bytes are kept as they came, so
    // a file name in any 8-bit encoding reaches the next read unchanged.
    pathBytes_ = values.filePath;
    feedbackBytes_ = values.feedback;
    // The path is decoded as a local file name and the feedback as local 8-bit text; the stored
    // bytes are not changed.
    path_->setText(QFile::decodeName(QByteArray::fromStdString(values.filePath)));
    feedback_->setText(QString::fromLocal8Bit(QByteArray::fromStdString(values.feedback)));
    // Any nonzero value checks the box.
    littleEndian_->setChecked(values.littleEndian != 0);
    // Painted at once, so the dots of a read grow while it runs.
    path_->repaint();
    feedback_->repaint();
}

ControlValues CalFileDlgWidget::ReadControls() {
    // The stored bytes are returned, not the label texts, and the check box as 1 or 0.
    return ControlValues{pathBytes_, feedbackBytes_, littleEndian_->isChecked() ? 1 : 0};
}

void CalFileDlgWidget::SetFieldCount(std::size_t count) {
    // Updates are paused while the row count changes, and the viewport is repainted once
    // afterwards.
    list_->setUpdatesEnabled(false);
    list_->SetItemCount(static_cast<int>(count));
    list_->setUpdatesEnabled(true);
    list_->viewport()->update();
}

// An empty string means the dialog was cancelled.
std::string CalFileDlgWidget::ChooseSaveFile() { return files_.ChooseSaveFile(this); }

std::optional<std::string> CalFileDlgWidget::ChooseOpenFile() { return files_.ChooseOpenFile(this); }

void CalFileDlgWidget::SetTitle(const std::string &title) {
    // Decoded in the same way as the path label.
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(title)));
}

void CalFileDlgWidget::CopyToClipboard(const std::string &text) {
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void CalFileDlgWidget::ShowMessage(const std::string &text) { messages_.ShowMessage(this, text); }

void CalFileDlgWidget::InvalidateCellText(int firstRow, int lastRow, int column) {
    list_->InvalidateCellText(firstRow, lastRow, column);
}

// The list's cell questions go straight to the core.
void CalFileDlgWidget::OnGetCellInfo(CellInfo &info) { core_->OnGetCellInfo(info); }

void CalFileDlgWidget::OnCellColumnChanging(CellColumnChange &change) { core_->OnCellColumnChanging(change); }

void CalFileDlgWidget::OnEndLabelEdit(const LabelEdit &edit, int *result) {
    core_->OnEndLabelEdit(edit, result);
}

} // namespace rfcal::ui
