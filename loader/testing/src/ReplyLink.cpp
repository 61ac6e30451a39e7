/*
 * Implements the scripted test link. Reads use up the reply bytes from front to back. Writes are
 * counted against kWriteCap and an optional fail point. Purges are only counted.
 */
#include "kestrant/ReplyLink.h"

#include <cstring>

namespace kestrant::testing {

ReplyLink::ReplyLink(std::string replies) : owned_(std::move(replies)), keep_(true) {
    // data_ points into owned_, so replies handed over as a string live as long as the link.
    data_ = reinterpret_cast<const std::uint8_t *>(owned_.data());
    size_ = owned_.size();
}

// Resets the read position and the written bytes, but not writes_, purges_ or failAfter_. The
// bytes are not copied, so the caller's data must outlive the reads.
void ReplyLink::Replies(const std::uint8_t *data, std::size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
    writtenCount_ = 0;
    written_.clear();
}

int ReplyLink::ReadExact(std::uint8_t *buffer, std::size_t length) {
    // A short read uses up everything left, so later reads fail too. For example, asking for 6
    // bytes with 4 left fails and leaves Left() at 0.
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

int ReplyLink::WriteAll(const std::uint8_t *data, std::size_t length) {
    // The cap check subtracts instead of adding, so it cannot overflow. A failed write still
    // counts in writes_.
    if (writes_ >= failAfter_ || length > kWriteCap - writtenCount_) {
        ++writes_;
        return kWriteFailed;
    }
    ++writes_;
    writtenCount_ += length;
    if (keep_) {
        written_.append(reinterpret_cast<const char *>(data), length);
    }
    return kOk;
}

int ReplyLink::Purge() {
    ++purges_;
    return kOk;
}

} // namespace kestrant::testing
