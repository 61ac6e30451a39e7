#include "tarrowin_ui/ProgramIcon.h"

#include <mutex>

// Pictures of a static library are registered by hand, outside any namespace.
static void RegisterTarrowinPictures() { Q_INIT_RESOURCE(tarrowin); }

namespace tarrowin::ui {

QIcon ProgramIcon() {
    static std::once_flag registered;
    std::call_once(registered, RegisterTarrowinPictures);
    QIcon icon;
    for (int pixels : {32, 16}) {
        icon.addFile(QString(":/tarrowin/tarrowin-%1.png").arg(pixels), QSize(pixels, pixels));
    }
    return icon;
}

} // namespace tarrowin::ui
