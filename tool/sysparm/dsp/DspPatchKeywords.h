#pragma once
#include <cstdint>

#include "DspPatchHalf.h"

namespace vrdn::sysparm {

// Processes one tokenised patch line into the current half: the keyword
// (exact, case-sensitive), its value count and its handler. Returns a
// TOKENSTATUS (1 for END) and sets the problem position.
int ProcessPatchTokens(DspPatchHalf &half, char **tokens, int count, int *position);

} // namespace vrdn::sysparm
