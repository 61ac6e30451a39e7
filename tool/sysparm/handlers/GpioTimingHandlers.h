#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// GPIO states and delays of the transmitter per band and modulation (the
// delay tables also per power-level group), and of the receiver per band and
// receive pattern.
int Process_TX_GPIO(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                    void *context);
int Process_RX_GPIO(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                    void *context);

} // namespace vrdn::sysparm
