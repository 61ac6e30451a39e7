#pragma once
#include <array>

#include "CompilerState.h"
#include "KeywordEntry.h"

namespace vrdn::sysparm {

// Every keyword the compiler knows, in the order lookups search and the
// print-back walks. Constant data; the read counts live in CompilerState.
extern const std::array<KeywordEntry, kKeywordRows> SysparmKeywordTable;

} // namespace vrdn::sysparm
