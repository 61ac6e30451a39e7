#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The status lines of a failed compile or print-back.
void ReportReadStatus(CompilerState &state, int status, const char *fileName, uint32_t line);
void ReportTokenStatus(CompilerState &state, int status, const char *fileName, uint32_t line, int position);

// Rows required (or conditionally required) but never read; true when any.
bool CheckRequiredParms(CompilerState &state);
// Obsolete rows read, rows read twice that may not repeat, rows to warn about.
void CheckParmWarnings(CompilerState &state);

} // namespace vrdn::sysparm
