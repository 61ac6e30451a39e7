#include "calmira_ui/AppIcon.h"

// The pictures live in a static library: register them before the first use.
static void LoadCalmiraResources() { Q_INIT_RESOURCE(calmira); }

namespace rfcal::ui {

QIcon AppIcon() {
    static const bool loaded = (LoadCalmiraResources(), true);
    (void)loaded;
    QIcon icon;
    icon.addFile(":/calmira/calmira-32.png", QSize(32, 32));
    icon.addFile(":/calmira/calmira-16.png", QSize(16, 16));
    return icon;
}

} // namespace rfcal::ui
