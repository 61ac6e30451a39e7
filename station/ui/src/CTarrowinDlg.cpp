/*
 * Builds and runs the station's main window. The constructor wires the station to queued sinks, so
 * job reports and status text reach this thread. It replaces each missing service with its own,
 * hands everything to StationController, lays out the fixed-position controls and menu, and then
 * runs the controller's startup. The user's buttons and menu entries call into the controller.
 * Every way of closing goes through done, which shuts down once before the dialog ends. The
 * destructor repeats the shutdown as a no-op.
 */
#include "tarrowin_ui/CTarrowinDlg.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "tarrowin/ControlIds.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_ui/CAboutDlg.h"
#include "tarrowin_ui/CConfiguration.h"
#include "tarrowin_ui/Captions.h"
#include "tarrowin_ui/DialogKeys.h"
#include "tarrowin_ui/ProgramIcon.h"

namespace tarrowin::ui {

namespace {

constexpr const char *kResourceCaption = "Veradyne Tarrowin--beta";
constexpr uint32_t kBlack = 0x000000;

// Converts a UTF-8 std::string; conversion stops at the first NUL.
QString Q(const std::string &text) { return QString::fromUtf8(text.c_str()); }

// Sets a button that Enter never fires.
QPushButton *Button(QWidget *parent, unsigned id, const char *text, QRect where) {
    auto *button = WithId(new QPushButton(text, parent), id);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(where);
    return button;
}

} // namespace

// Default Services leave every pointer null, so the real prompt, dialogs, monitor and launcher are
// created.
CTarrowinDlg::CTarrowinDlg(const std::string &programFolder) : CTarrowinDlg(programFolder, Services()) {}

CTarrowinDlg::CTarrowinDlg(const std::string &programFolder, Services services)
    : services_(std::move(services)), station_(context_, services_.sources) {
    setWindowTitle(kResourceCaption);
    setWindowIcon(ProgramIcon());
    // The time scale reaches the context only after the station was built on it.
    context_.time = services_.time;
    // Jobs report into sink_. It hands each report through caller_ to this thread, where direct_
    // passes it on to the station.
    station_.SetSink(&sink_);
    // Each null service is replaced by one this dialog owns; from here on every service pointer is
    // non-null.
    if (!services_.prompt) {
        ownPrompt_ = std::make_unique<QtPrompt>(this);
        services_.prompt = ownPrompt_.get();
    }
    if (!services_.fileDialogs) {
        ownDialogs_ = std::make_unique<QtFileDialogs>(this);
        services_.fileDialogs = ownDialogs_.get();
    }
    if (!services_.monitor) {
        ownMonitor_ = std::make_unique<HalvexDeviceMonitor>();
        services_.monitor = ownMonitor_.get();
    }
    if (!services_.launcher) {
        ownLauncher_ = std::make_unique<ProgramLauncher>();
        services_.launcher = ownLauncher_.get();
    }
    // Errors from the loader library go through caller_, so their boxes are shown by this thread
    // even when the error is raised elsewhere.
    notifier_ = std::make_unique<QueuedNotifier>(caller_, *services_.prompt);
    context_.notifier = notifier_.get();
    // The status callback may be called on any thread. The queued invoke copies the text and sets
    // it later on this thread, by which time BuildControls has created statusLine_.
    station_.SetStatusLine([this](const std::string &text) {
        QMetaObject::invokeMethod(
            this, [this, line = Q(text)] { statusLine_->setText(line); }, Qt::QueuedConnection);
    });

    StationController::Parts parts;
    parts.view = this;
    parts.prompt = services_.prompt;
    parts.monitor = services_.monitor;
    parts.launcher = services_.launcher;
    parts.totalSize = services_.totalSize;
    controller_ = std::make_unique<StationController>(station_, std::move(parts));

    // BuildMenu uses the layout that BuildControls installs, so this order is needed.
    BuildControls();
    BuildMenu();
    // Every kRepaintMs (2000 ms) the failed slots' edits are hidden and the grid is repainted at
    // once, not merely scheduled.
    connect(&timer_, &QTimer::timeout, this, [this] {
        client_->HideFailedEdits();
        client_->repaint();
    });
    // Startup comes last because the caption pass and menu titles need the controls and menu to
    // exist.
    Startup(programFolder);
}

// Clears the status callback after shutdown, so no new text is posted to a dialog that is going
// away.
CTarrowinDlg::~CTarrowinDlg() {
    Shutdown();
    station_.SetStatusLine(nullptr);
}

void CTarrowinDlg::BuildControls() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new SlotGridClient(station_, this);
    client_->setMinimumSize(kClientWidth, kClientHeight);
    layout->addWidget(client_);

    // Fixed pixel positions inside the client area; this group box frames the top row of buttons
    // and lines.
    WithId(new QGroupBox(client_), control::kGroupTop)->setGeometry(12, 2, 676, 70);
    exitButton_ = Button(client_, control::kExit, "Exit", QRect(22, 14, 80, 24));
    startButton_ = Button(client_, control::kStart, "Start", QRect(22, 42, 80, 24));
    imageFolder_ = WithId(new QLineEdit(client_), control::kImageFolder);
    imageFolder_->setReadOnly(true);
    imageFolder_->setGeometry(112, 14, 566, 24);
    statusLine_ = WithId(new CReadOnlyEdit(client_), control::kStatusLine);
    statusLine_->setAlignment(Qt::AlignCenter);
    statusLine_->setText("--Idle--");
    statusLine_->setGeometry(112, 42, 240, 24);
    infoLine_ = WithId(new CReadOnlyEdit(client_), control::kInfoLine);
    infoLine_->setText("INFO: ");
    infoLine_->setGeometry(358, 42, 320, 24);
    // The grid's frame is stacked below the slot edits, so the edits are drawn over it.
    client_->Frame()->stackUnder(client_->SlotEdit(0));

    connect(exitButton_, &QPushButton::clicked, this, [this] { reject(); });
    connect(startButton_, &QPushButton::clicked, this, [this] { OnStart(); });
}

void CTarrowinDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    layout()->setMenuBar(menuBar_);
    settingsMenu_ = menuBar_->addMenu("Settings");
    configurationAction_ = settingsMenu_->addAction("Configuration");
    connect(configurationAction_, &QAction::triggered, this, [this] { OnConfiguration(); });
    // The About action is not added to the menu bar; it appears only in the context menu.
    aboutAction_ = new QAction("&About Tarrowin...", this);
    connect(aboutAction_, &QAction::triggered, this, [this] { OnAbout(); });
}

void CTarrowinDlg::Startup(const std::string &programFolder) {
    CaptionWindow captions(this);
    controller_->Startup(programFolder, captions);
    setWindowTitle(StationController::kCaption);
    // A null string from the table keeps the built-in English text.
    if (const char *text = station_.MainTable().GetString(text::kMenuPopup)) {
        settingsMenu_->setTitle(Q(text));
    }
    if (const char *text = station_.MainTable().GetString(text::kConfigurationItem)) {
        configurationAction_->setText(Q(text));
    }
    statusLine_->SetTextColor(kStatusTextRef);
    statusLine_->SetBackgroundColor(kBlack);
    infoLine_->SetTextColor(kInfoTextRef);
    infoLine_->SetBackgroundColor(kBlack);
}

void CTarrowinDlg::Shutdown() {
    // done and the destructor both call this, and only the first call does anything.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    timer_.stop();
    // Senders waiting for this thread are let go before it waits for them.
    caller_.BeginClosing();
    controller_->Shutdown();
}

// Whatever result is asked for, the dialog ends as Rejected after shutting down.
void CTarrowinDlg::done(int) {
    Shutdown();
    QDialog::done(QDialog::Rejected);
}

void CTarrowinDlg::keyPressEvent(QKeyEvent *event) {
    if (!TakeDialogKey(*this, event)) {
        QDialog::keyPressEvent(event);
    }
}

void CTarrowinDlg::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    menu.addAction(aboutAction_);
    // A given runMenu replaces the modal menu shown at the cursor.
    if (services_.runMenu) {
        services_.runMenu(menu);
    } else {
        menu.exec(event->globalPos());
    }
}

std::string CTarrowinDlg::ImageFolderText() const { return imageFolder_->text().toStdString(); }

// Lines show their beginning, as a read-only text box does.
void CTarrowinDlg::SetImageFolderText(const std::string &text) {
    imageFolder_->setText(Q(text));
    imageFolder_->setCursorPosition(0);
}

void CTarrowinDlg::SetStatusLine(const std::string &text) { statusLine_->setText(Q(text)); }

std::string CTarrowinDlg::InfoLineText() const { return infoLine_->text().toStdString(); }

void CTarrowinDlg::SetInfoLine(const std::string &text) {
    infoLine_->setText(Q(text));
    infoLine_->setCursorPosition(0);
}

void CTarrowinDlg::DisableStart() { startButton_->setEnabled(false); }

void CTarrowinDlg::ClearSlotEdit(int slotIndex) { client_->SlotEdit(slotIndex)->clear(); }

void CTarrowinDlg::StartRepaintTimer() { timer_.start(kRepaintMs); }

void CTarrowinDlg::OnStart() {
    controller_->OnStart();
    // Schedules a repaint so the grid shows the state Start has produced.
    client_->update();
}

void CTarrowinDlg::OnConfiguration() {
    controller_->BeginConfiguration();
    // services_.prompt and fileDialogs are non-null here, because the constructor filled in any
    // that were missing.
    CConfiguration dialog(station_.ConfigTable(), *services_.prompt, *services_.fileDialogs, this);
    const int result = services_.runConfiguration ? services_.runConfiguration(dialog) : dialog.exec();
    // When EndConfiguration returns true, the main dialog closes itself through reject, which runs
    // the shutdown.
    if (controller_->EndConfiguration(result == QDialog::Accepted)) {
        reject();
    }
}

void CTarrowinDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

} // namespace tarrowin::ui
