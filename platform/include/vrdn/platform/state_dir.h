#pragma once
// Per-user state of the tool set: VRDN_STATE_DIR, else $XDG_STATE_HOME/vrdn,
// else ~/.local/state/vrdn. The WinUSB mapping file "USBMapping" lives there.

#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

// The state folder (not created).
VRDN_PLATFORM_API std::string StateDirectory();
// Creates the state folder (0700) when missing; false when it cannot.
VRDN_PLATFORM_API bool EnsureStateDirectory();
// StateDirectory() + "/USBMapping".
VRDN_PLATFORM_API std::string UsbMappingFilePath();

} // namespace vrdn::platform
