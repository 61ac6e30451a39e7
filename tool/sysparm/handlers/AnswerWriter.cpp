/*
 * Writes answer values into the exchange buffer, low byte first, through one checked Put. Put
 * moves the write offset only when a write succeeds; a failed write sets a full flag that Fits
 * then reports, so every later value is dropped too.
 */
#include "AnswerWriter.h"

#include <cstring>
#include <span>

namespace vrdn::sysparm {

void AnswerWriter::Put(const uint8_t *bytes, std::size_t n) {
    if (!Fits(n) || !buffer_.PutBytes(at_, std::span<const uint8_t>(bytes, n))) {
        full_ = true;
        return;
    }
    at_ += n;
}

void AnswerWriter::U8(uint8_t value) { Put(&value, 1); }

void AnswerWriter::U16(uint16_t value) {
    // 0x1234 goes out as 0x34 and then 0x12.
    const uint8_t le[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Put(le, 2);
}

void AnswerWriter::U32(uint32_t value) {
    const uint8_t le[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Put(le, 4);
}

void AnswerWriter::Text(const char *text) {
    Put(reinterpret_cast<const uint8_t *>(text), std::strlen(text) + 1);
}

} // namespace vrdn::sysparm
