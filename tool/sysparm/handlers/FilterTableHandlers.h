#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The PCM and sidetone biquad filters inside the audio mode records: the
// filter groups by mode, and the per-mode gain and enable words.
int Process_BIQUAD_FILTER(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                          void *context);
int Process_MODE_WORDS(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);

} // namespace vrdn::sysparm
