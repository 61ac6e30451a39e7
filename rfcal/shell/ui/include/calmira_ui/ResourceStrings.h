#pragma once
#include "calmira_ui/CalmiraVersion.h"

namespace rfcal::ui {

// The program's string table; its one entry is the About menu text.
inline constexpr unsigned kIdsAboutBox = 101;

// The string of an id; empty for an id the table lacks.
inline const char *ResourceString(unsigned id) { return id == kIdsAboutBox ? kAboutMenuText : ""; }

} // namespace rfcal::ui
