#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Three signed transmit power adjustments for a range of channels of one
// band and modulation, kept per channel slot and shown again as runs of
// neighbouring channels with equal adjustments.
int Process_TX_POWER_ADJUST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                            void *context);

} // namespace vrdn::sysparm
