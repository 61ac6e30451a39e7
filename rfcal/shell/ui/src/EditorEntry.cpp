// The interactive editor: the main dialog, run modally until the user quits.
#include "calmira_ui/EditorEntry.h"

#include "calmira_ui/AppIcon.h"
#include "calmira_ui/CalFileDlgWidget.h"
#include "calmira_ui/QtFileChooser.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace rfcal {
namespace {

constexpr int kExitNoDisplay = 2;

bool HasDisplay() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

int RunCalmiraEditor(int argc, char **argv) {
    // Without a display Qt would abort; say why instead.
    if (!HasDisplay()) {
        std::fputs("calmira: no display for the editor (set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM);\n"
                   "to convert without one: calmira IN c3t5 OUT\n",
                   stderr);
        return kExitNoDisplay;
    }
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ui::AppIcon());
    ui::QtFileChooser files;
    ui::QtMessageSink messages;
    ui::CalFileDlgWidget dialog(files, messages);
    dialog.exec();
    return 0;
}

} // namespace rfcal
