#pragma once
#include <QIcon>

namespace rfcal::ui {

// Icon 128: the program's 32 and 16 pixel pictures.
QIcon AppIcon();

} // namespace rfcal::ui
