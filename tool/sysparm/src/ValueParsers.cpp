/*
 * Provides bounded number parsing: each public parser calls Bounded with a storage type and a
 * comparison type. Bounded parses the whole token with Parse32, converts the result and the bounds
 * to the comparison type, and checks the range before storing.
 */
#include "ValueParsers.h"

#include "Parse32.h"
#include "ParseStatus.h"

namespace vrdn::sysparm {

namespace {
// An incomplete parse leaves *value untouched, and an out-of-range value stores 0 before
// returning.
template <typename Out, typename Compare>
int Bounded(Out *value, const char *token, bool isSigned, Compare lowest, Compare highest) {
    const Parse32Result parsed = Parse32(token, isSigned);
    if (!parsed.complete) {
        return TOKENSTATUS_UNRECOGNIZED_PARM;
    }
    const auto v = static_cast<Compare>(parsed.value);
    if (v < lowest || v > highest) {
        *value = 0;
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    *value = static_cast<Out>(v);
    return TOKENSTATUS_GOOD;
}
} // namespace

int ParseU16InRange(uint16_t *value, const char *token, int32_t lower, int32_t upper) {
    // The bounds are cut to 16 bits and then compared unsigned. An upper bound of 70000 becomes
    // 4464 (70000 - 65536).
    return Bounded<uint16_t, uint32_t>(value, token, false, static_cast<uint16_t>(lower),
                                       static_cast<uint16_t>(upper));
}

int ParseS16InRange(int16_t *value, const char *token, int32_t lower, int32_t upper) {
    // The bounds are cut to 16 bits and read as signed, so 65535 becomes -1.
    return Bounded<int16_t, int32_t>(value, token, true, static_cast<int16_t>(lower),
                                     static_cast<int16_t>(upper));
}

int ParseU32InRange(uint32_t *value, const char *token, int32_t lower, int32_t upper) {
    return Bounded<uint32_t, uint32_t>(value, token, false, static_cast<uint32_t>(lower),
                                       static_cast<uint32_t>(upper));
}

int ParseS32InRange(int32_t *value, const char *token, int32_t lower, int32_t upper) {
    // Only this parser uses the bounds unconverted, with signed 32-bit comparison.
    return Bounded<int32_t, int32_t>(value, token, true, lower, upper);
}

} // namespace vrdn::sysparm
