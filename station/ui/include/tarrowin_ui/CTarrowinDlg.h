#pragma once
// The station's main dialog: the top row of controls, the slot grid, the
// "Settings" menu and the About entry. It runs the station's logic and
// receives the jobs' reports on its own thread.

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "tarrowin/DirectSink.h"
#include "tarrowin/MainView.h"
#include "tarrowin/Station.h"
#include "tarrowin/StationContext.h"
#include "tarrowin/StationController.h"
#include "tarrowin_ui/CReadOnlyEdit.h"
#include "tarrowin_ui/QtPrompt.h"
#include "tarrowin_ui/QueuedSink.h"
#include "tarrowin_ui/SlotGridClient.h"

namespace tarrowin::ui {

class CConfiguration;

class CTarrowinDlg : public QDialog, public IMainView {
    Q_OBJECT
public:
    static constexpr int kRepaintMs = 2000;
    static constexpr int kClientWidth = 700;
    static constexpr int kClientHeight = 500;

    // What tests put in place of the real boxes, device manager and restart;
    // null keeps the real one.
    struct Services {
        IPrompt *prompt = nullptr;
        IFileDialogs *fileDialogs = nullptr;
        IDeviceMonitor *monitor = nullptr;
        ILauncher *launcher = nullptr;
        StationController::TotalSize totalSize;
        // Loaders and the partition stage; null: the loader library's.
        Station::Sources sources;
        TimeScale time;
        // Runs the configuration dialog; default: modally.
        std::function<int(CConfiguration &)> runConfiguration;
        // Runs a menu; default: modally at the cursor.
        std::function<void(QMenu &)> runMenu;
    };

    explicit CTarrowinDlg(const std::string &programFolder);
    CTarrowinDlg(const std::string &programFolder, Services services);
    ~CTarrowinDlg() override;

    tarrowin::Station &Station() { return station_; }
    StationController &Controller() { return *controller_; }
    SlotGridClient &Client() { return *client_; }
    QMenuBar &MenuBar() { return *menuBar_; }
    QMenu &SettingsMenu() { return *settingsMenu_; }
    QAction &ConfigurationAction() { return *configurationAction_; }
    QAction &AboutAction() { return *aboutAction_; }
    CReadOnlyEdit &StatusLine() { return *statusLine_; }
    CReadOnlyEdit &InfoLine() { return *infoLine_; }
    QPushButton &StartButton() { return *startButton_; }
    QPushButton &ExitButton() { return *exitButton_; }
    QTimer &RepaintTimer() { return timer_; }

    // IMainView.
    std::string ImageFolderText() const override;
    void SetImageFolderText(const std::string &text) override;
    void SetStatusLine(const std::string &text) override;
    std::string InfoLineText() const override;
    void SetInfoLine(const std::string &text) override;
    void DisableStart() override;
    void ClearSlotEdit(int slotIndex) override;
    void StartRepaintTimer() override;

    void OnStart();
    void OnConfiguration();
    void OnAbout();
    // Closing the dialog in any way runs the shutdown once.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BuildControls();
    void BuildMenu();
    void Startup(const std::string &programFolder);
    void Shutdown();

    Services services_;
    // Declared before the station, gone after it: every job reports into it.
    StationContext context_;
    tarrowin::Station station_;
    DirectSink direct_{station_};
    BlockingCaller caller_{this};
    QueuedJobSink sink_{caller_, direct_};

    std::unique_ptr<QtPrompt> ownPrompt_;
    std::unique_ptr<QtFileDialogs> ownDialogs_;
    std::unique_ptr<IDeviceMonitor> ownMonitor_;
    std::unique_ptr<ILauncher> ownLauncher_;
    std::unique_ptr<QueuedNotifier> notifier_;
    std::unique_ptr<StationController> controller_;

    QMenuBar *menuBar_ = nullptr;
    QMenu *settingsMenu_ = nullptr;
    QAction *configurationAction_ = nullptr;
    QAction *aboutAction_ = nullptr;
    SlotGridClient *client_ = nullptr;
    QPushButton *startButton_ = nullptr;
    QPushButton *exitButton_ = nullptr;
    QLineEdit *imageFolder_ = nullptr;
    CReadOnlyEdit *statusLine_ = nullptr;
    CReadOnlyEdit *infoLine_ = nullptr;
    QTimer timer_;
    bool shutDown_ = false;
};

} // namespace tarrowin::ui
