#pragma once
#include <cstdint>

namespace vrdn::sysparm {

// The value tokens of one audio, coefficient or path line, read by the
// handlers' silent rule: a value outside its bounds counts as 0, a token that
// is not a number keeps the value of the token before it (0 for the first).
class LineValues {
public:
    LineValues(char **tokens, int count) : tokens_(tokens), count_(tokens != nullptr ? count : 0) {}

    int Count() const { return count_; }
    // An unsigned value within lower..upper, as stored bits.
    uint32_t Unsigned(int index, int32_t lower, int32_t upper);
    // A signed 16-bit value, as its 16 stored bits.
    uint32_t Signed16(int index);
    // An unsigned 32-bit value.
    uint32_t Unsigned32(int index);
    // A mode, group or step number: false when it lies outside lowest..highest
    // (an index out of bounds is refused, not stored as 0).
    bool Index(int index, uint32_t lowest, uint32_t highest, uint32_t *out);

private:
    uint32_t Keep(int status, uint32_t parsed);

    char **tokens_;
    int count_;
    uint32_t last_ = 0;
};

} // namespace vrdn::sysparm
