#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The RF command list: register writes, reads, delays and RF commands the
// firmware plays to the RF chip, one shared list for the twelve keywords.
int Process_COMMAND_LIST(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context);

} // namespace vrdn::sysparm
