#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Sequencing of the RF front end: the per-slot action sequences, the
// frequency inversion mask, the wake-up and sleep step lists, the tracking
// records, the receive and transmit offset lists and the active GPIO words.
int Process_ACTION_SEQ(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);
int Process_FREQ_INVERSION(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context);
int Process_STEP_LIST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                      void *context);
int Process_TRACK_TIME(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);
int Process_TRACK_TIME2(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);
int Process_TRACK_FREQ(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);
int Process_OFFSET_LIST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);
int Process_ACTIVE_GPIO(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);

} // namespace vrdn::sysparm
