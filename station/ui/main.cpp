// tarrowin (and its link ostmark): the flashing station. One instance per
// user: copies started as "tarrowin" go; then the main dialog runs, and a
// restart asked for by the configuration dialog comes after everything else.
#include <QApplication>

#include "tarrowin/Launcher.h"
#include "tarrowin_ui/CTarrowinDlg.h"
#include "tarrowin_ui/ProgramIcon.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/process.h"
#include "vrdn/platform/program.h"

namespace {
constexpr const char *kStartName = "tarrowin";
constexpr uint32_t kStartPauseMs = 100;
} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(tarrowin::ui::ProgramIcon());
    vrdn::platform::SleepMs(kStartPauseMs);
    vrdn::platform::EndOtherInstancesStartedAs(kStartName);

    const std::string folder = vrdn::platform::ProgramFolder();
    bool restart = false;
    {
        tarrowin::ui::CTarrowinDlg dialog(folder);
        dialog.exec();
        restart = dialog.Controller().RestartRequested();
    }
    if (restart) {
        tarrowin::ProgramLauncher().Start(folder + "/" + tarrowin::kRestartProgram);
    }
    return 0;
}
