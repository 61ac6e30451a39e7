#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

inline constexpr int kMaxTokens = 500;
inline constexpr int kMaxKeywordId = 1187;

// Processes one line (the keyword and its values, count at full width) under
// the current operation; sets the problem position. Returns a TOKENSTATUS.
int ProcessToken(CompilerState &state, char **tokens, int count, int *position);

// Calls a handler row's handler; 9 for a row or id out of range (with the
// report lines), 6 for a row without a handler.
int PrepareTokens(CompilerState &state, int keywordId, uint16_t row, char **values, int count, void *context);

} // namespace vrdn::sysparm
