#pragma once
#include <cstdint>

#include "CompilerState.h"
#include "KeywordEntry.h"

namespace vrdn::sysparm {

// The one calling convention of the keyword handlers: keyword id, row index,
// value tokens (null outside parse and set), their count at full width, and
// the operation's context (problem position byte, output file, or the host's
// options pointer). Returns a TOKENSTATUS value.
using KeywordHandler = int (*)(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                               void *context);

// The handler of an id, or nullptr while it is not built.
KeywordHandler HandlerFor(HandlerId id);

} // namespace vrdn::sysparm
