#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Calibration tables: the ADC temperature lists, the temperature deltas,
// the audio alignment pairs, the transmit scaling by voltage and
// temperature (the selector by power level is with
// the transmit power tables), and the battery level and temperature tables.
int Process_CAL_ADC_TEMP(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);
int Process_CAL_TEMP_DELTA(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context);
int Process_AUDIO_ALIGN(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);
int Process_TXSCALE_WORDS(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                          void *context);
int Process_TXSCALE_TABLE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                          void *context);
int Process_BATT_TABLE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);

} // namespace vrdn::sysparm
