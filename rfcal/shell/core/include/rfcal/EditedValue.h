#pragma once
#include <cstdint>

namespace rfcal {

// An edited cell text as a decimal integer: blanks in front skipped, one
// optional sign, digits up to the first other character, 0 without digits;
// outside the 32-bit range it saturates.
std::int32_t ParseEditedValue(const char *text);

} // namespace rfcal
