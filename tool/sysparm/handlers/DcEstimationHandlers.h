#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The DC estimation parameters of the equalizer: signed words in line order
// (4 from 42944, 5 from 42952, 15 from 42962). Parse and print only.
int Process_THRESH_SNR_DC_EST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                              void *context);
int Process_WGH_LMMSE_DC_EST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                             void *context);
int Process_ADAP_FIR_DC_EST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                            void *context);

} // namespace vrdn::sysparm
