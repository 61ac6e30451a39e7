#pragma once
// The running program's own paths.

#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

// Absolute path of the running executable (/proc/self/exe); empty on failure.
VRDN_PLATFORM_API std::string ProgramPath();
// The folder that holds the executable, without a trailing '/'.
VRDN_PLATFORM_API std::string ProgramFolder();
// The program's own ini file: VRDN_PROGRAM_INI when set; else the executable
// path with the extension of its last component replaced by "ini", or ".ini"
// appended when it has none. Empty when the executable path has 1024
// characters or more.
VRDN_PLATFORM_API std::string ProgramIniPath();

} // namespace vrdn::platform
