#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The bands the phone supports with their power classes: the UMTS band
// capabilities by band slot and the GSM bands of CLASS_RF_BAND, which also
// set the band kind the command list reads.
int Process_CLASS_UMTS_BAND_MCAP(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                                 void *context);
int Process_CLASS_RF_BAND(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                          void *context);

} // namespace vrdn::sysparm
