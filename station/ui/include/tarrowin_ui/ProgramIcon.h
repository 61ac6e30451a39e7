#pragma once
// The station's program icon (icon 132): its 32 and 16 pixel pictures.

#include <QIcon>

namespace tarrowin::ui {

QIcon ProgramIcon();

} // namespace tarrowin::ui
