#pragma once
#include "CompilerState.h"

namespace vrdn::sysparm {

// Reads and processes every line of the open level-0 file (and the files it
// includes); path is the name the problem lines and include folders use.
// Returns 0, or 1 after reporting the status lines.
int ProcessLines(CompilerState &state, const char *path);

} // namespace vrdn::sysparm
