#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Per-channel and per-level conversion tables: the receive level
// compensation by channel slot, the transmit dB and open-loop 8PSK
// conversion lists by band, and the open-loop power parameters.
int Process_RXLEV_COMP(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);
int Process_CONVERT_TABLE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                          void *context);
int Process_TX_OLC_PARM(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);

} // namespace vrdn::sysparm
