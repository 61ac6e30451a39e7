#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The eleven _START marks: the named table's entry counter(s) go back to 0
// and the table keyword's read count is cleared, so the next line of that
// table is entry 0 again. Parse only; tokens are ignored.
int Process_TABLE_START(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);

} // namespace vrdn::sysparm
