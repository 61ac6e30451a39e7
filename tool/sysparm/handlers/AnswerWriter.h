#pragma once
#include <cstddef>
#include <cstdint>

#include "ParmTextBuffer.h"

namespace vrdn::sysparm {

// Writes a get answer into the exchange buffer from a start offset on. A
// value that would not fit is dropped with everything after it, so an answer
// never leaves the buffer.
class AnswerWriter {
public:
    AnswerWriter(ParmTextBuffer &buffer, std::size_t start) : buffer_(buffer), at_(start) {}

    void U8(uint8_t value);
    void U16(uint16_t value);
    void S16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void U32(uint32_t value);
    // A text and its terminating zero.
    void Text(const char *text);
    // Whether n more bytes still fit.
    bool Fits(std::size_t n) const { return full_ == false && at_ <= ParmTextBuffer::kSize - n; }

private:
    void Put(const uint8_t *bytes, std::size_t n);

    ParmTextBuffer &buffer_;
    std::size_t at_;
    bool full_ = false;
};

} // namespace vrdn::sysparm
