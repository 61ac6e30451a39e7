/*
 * Parses one value token per call with the range parsers and passes every result through Keep,
 * whose last_ carries across the calls made on one line, so tokens must be read in order.
 */
#include "LineValues.h"

#include "ParseStatus.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

// Only TOKENSTATUS_UNRECOGNIZED_PARM keeps last_; GOOD stores the parsed value and every other
// status stores 0.
uint32_t LineValues::Keep(int status, uint32_t parsed) {
    if (status != TOKENSTATUS_UNRECOGNIZED_PARM) {
        last_ = status == TOKENSTATUS_GOOD ? parsed : 0;
    }
    return last_;
}

uint32_t LineValues::Unsigned(int index, int32_t lower, int32_t upper) {
    uint16_t value = 0;
    const int status = ParseU16InRange(&value, tokens_[index], lower, upper);
    return Keep(status, value);
}

uint32_t LineValues::Signed16(int index) {
    int16_t value = 0;
    const int status = ParseS16InRange(&value, tokens_[index], -32768, 32767);
    // Returned as 16 bits, so -1 comes back as 0xFFFF.
    return Keep(status, static_cast<uint16_t>(value));
}

uint32_t LineValues::Unsigned32(int index) {
    uint32_t value = 0;
    const int status = ParseU32InRange(&value, tokens_[index], 0, -1);
    return Keep(status, value);
}

bool LineValues::Index(int index, uint32_t lowest, uint32_t highest, uint32_t *out) {
    *out = Unsigned32(index);
    return *out >= lowest && *out <= highest;
}

} // namespace vrdn::sysparm
