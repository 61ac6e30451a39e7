#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Coefficient groups of the codec IIR filters (PR_DAC_IIR, AUDVOC_ADAC_IIR;
// modes 0..8) and the equalizers (AUDVOC_AEQCOF, AUDVOC_PEQCOF; modes 0..5):
// mode, group 1..5 and five coefficients, each group stored reversed.
int Process_IIR_COEF(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                     void *context);

// Equalizer path gains (mode and five values) and offsets (mode and six).
int Process_EQ_PATH_GAIN(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);
int Process_EQ_PATH_OFFSET(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context);

} // namespace vrdn::sysparm
