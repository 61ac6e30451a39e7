#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Synthesizer and gain tables of the RF front end: the FREQ tables by
// channel, the AGC and serial AGC (SYSGAIN) tables by band, the transmit
// offset scales and PLL offsets by band and modulation, the obsolete FREQ_IF
// words and the SMARTi PM records.
int Process_FREQ(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count, void *context);
int Process_AGC(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count, void *context);
int Process_SYSGAIN(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                    void *context);
int Process_TX_OFFSET_SCALE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                            void *context);
int Process_FREQ_IF(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                    void *context);
int Process_SMARTI_PM_LUXO(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context);

} // namespace vrdn::sysparm
