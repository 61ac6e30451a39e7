#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Class marks the phone announces and its feature switches: words that hold
// one name of a list (revision level, support, channel type, switches), the
// ciphering algorithm flags, the channel mode mask and the preferred
// channel mode list.
int Process_NAMED_WORD(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);
int Process_CLASS_CRYPTO(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);
int Process_CHANNEL_MODE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);
int Process_PREF_CHAN_MODE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context);

} // namespace vrdn::sysparm
