#pragma once
// Test-only hook of the image preparation; production code never calls it.

#include "kestrant/Export.h"

namespace kestrant::testing {

// Whether simg2img is also looked for in /usr/bin when the program folder
// has none (the default). Off lets a test see the tool missing on a machine
// that has it installed.
KESTRANT_API void SetSystemSimg2imgFallback(bool on);

} // namespace kestrant::testing
