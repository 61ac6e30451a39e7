#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The GSM transmitter's power tables: power parameters per band, modulation
// and level, the TRDR words per modulation, the timing advance adjustment
// per band and modulation, and the selectors per power level (transmit
// scaling table and power adjustment).
int Process_TX_POWER_PARM(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                          void *context);
int Process_TX_TRDR(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                    void *context);
int Process_TX_TA_ADJUST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);
int Process_LEVEL_SELECT(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);

} // namespace vrdn::sysparm
