#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Image words the conditions read when a line is processed.
inline constexpr uint32_t kRfIcOffset = 44344;
inline constexpr uint32_t kMsTypeOffset = 44444;

// Whether a conditional row is allowed by the current image: 0, 12 (RF IC),
// 13 (MSTYPE) or 14 (no condition for its id).
int CheckParmCondition(CompilerState &state, uint16_t row);

// Whether a conditional row that was never read must be reported missing.
bool IsConditionalParmRequired(CompilerState &state, uint16_t row);

} // namespace vrdn::sysparm
