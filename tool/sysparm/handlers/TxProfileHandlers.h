#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The transmit ramp profiles: the twelve up and down profile rows per
// modulation and the two mixed profiles per modulation and power level.
int Process_TX_PROFILE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);

} // namespace vrdn::sysparm
