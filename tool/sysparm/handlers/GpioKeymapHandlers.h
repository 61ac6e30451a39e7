#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The 64 GPIO settings of five bytes from 71736: GPIO number and five values.
int Process_GPIO(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count, void *context);

// The 64-byte key map from 72056: scan-code index and key code.
int Process_KEYMAP(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                   void *context);

} // namespace vrdn::sysparm
