#pragma once
#include <cstdint>

namespace vrdn::sysparm {

// The four bounded value parsers of the token engine and the handlers. Each
// returns 0, 6 (out of range; value 0) or 7 (not a number; value untouched).
// Bounds are compared with the whole parsed value: U16 with the low 16 bits
// of the bounds as unsigned, S16 with them as signed, U32 and S32 all bits.
int ParseU16InRange(uint16_t *value, const char *token, int32_t lower, int32_t upper);
int ParseS16InRange(int16_t *value, const char *token, int32_t lower, int32_t upper);
int ParseU32InRange(uint32_t *value, const char *token, int32_t lower, int32_t upper);
int ParseS32InRange(int32_t *value, const char *token, int32_t lower, int32_t upper);

} // namespace vrdn::sysparm
