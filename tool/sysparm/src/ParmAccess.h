#pragma once
#include <cstdint>

#include "CompilerState.h"
#include "ParmLineReader.h"

namespace vrdn::sysparm {

// Single keywords of the image in memory: get, set and option listing.
int GetParm(CompilerState &state, const char *keyword, uint8_t *format, uint8_t *count, int32_t *lower,
            int32_t *upper, void *value);
int SetParm(CompilerState &state, const char *keyword, const uint8_t *format, void *value);
int GetParmOptions(CompilerState &state, const char *keyword, void *context, char *out);

// Splits a value text (cut at its last line feed and its first "//") at blanks
// and tabs: READSTATUS 0, or 2 with a count of 0 beyond 500 tokens.
int TokenizeParmText(TokenList &tokens, int *count, char *text);

} // namespace vrdn::sysparm
