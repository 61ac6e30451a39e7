/*
 * Serves reads from one fuzz input through a moving position and counts writes against kWriteCap;
 * Replies resets both for the next input.
 */
#include "ReplyLink.h"

#include <cstring>

namespace vrdn::fuzz {

void ReplyLink::Replies(const std::uint8_t *data, std::size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
    written_ = 0;
}

int ReplyLink::ReadExact(std::uint8_t *buffer, std::size_t length) {
    // All or nothing: a read longer than what is left consumes the rest, so every later read fails
    // too.
    if (length > size_ - at_) {
        at_ = size_;
        return kReadFailed;
    }
    if (length > 0) {
        std::memcpy(buffer, data_ + at_, length);
    }
    at_ += length;
    return kOk;
}

int ReplyLink::WriteAll(const std::uint8_t *, std::size_t length) {
    if (length > kWriteCap - written_) {
        return kWriteFailed;
    }
    written_ += length;
    return kOk;
}

} // namespace vrdn::fuzz
