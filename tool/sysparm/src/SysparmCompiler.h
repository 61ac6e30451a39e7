#pragma once
#include "BuildEnvironment.h"
#include "CompilerState.h"

namespace vrdn::sysparm {

// Compiles a parameter source into the area and writes the image the load
// type names (1 independent, 2 dependent, 3 or 4 the whole area), with the
// preprocessor's vector the caller holds (its slots are read again from the
// build-environment file). Ends the call as every compile and print-back does
// (FinishParseCall).
int CompileSystemParms(CompilerState &state, BuildEnvironment &environment, int loadType, const char *source,
                       const char *output);

// The common end: per-call settings and problem records cleared; after a
// failure the missing-parameter and warning lists (unless suppressed); then
// the suppress bytes cleared too.
void FinishParseCall(CompilerState &state, int result, bool withLists);

// A call that would write over a file it reads (a and b reach one file) ends
// here, before anything is written: "ERROR: <aRole> <a> is the <bRole> <b>",
// the common end without lists; the caller returns 202.
bool RefusedAsSameFile(CompilerState &state, const char *aRole, const char *a, const char *bRole,
                       const char *b);

} // namespace vrdn::sysparm
