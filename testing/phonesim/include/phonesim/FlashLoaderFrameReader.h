#pragma once
// Cuts the host's byte stream into frames and checks each field the phone can
// check: the three zero bytes behind a command byte or the flags, the tag
// range, and the id and flags against the table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "phonesim/FlashLoaderFrame.h"
#include "phonesim/FlashLoaderIdTable.h"

namespace vrdn::phonesim {

class FlashLoaderFrameReader {
public:
    enum class Status { NeedMore, Frame, Error };
    static constexpr uint16_t kLargestTag = 0x7FFF;

    explicit FlashLoaderFrameReader(FlashLoaderIdTable table);

    // Takes bytes up to the end of the current frame and returns how many it
    // used; Status() tells whether a frame (or an error) is ready.
    size_t Take(const uint8_t *data, size_t size);
    Status State() const { return status_; }
    const FlashLoaderFrame &Frame() const { return frame_; }
    const std::string &Error() const { return error_; }
    // Forgets a partial frame and any result.
    void Reset();

private:
    void Decide();

    FlashLoaderIdTable table_;
    std::vector<uint8_t> bytes_;
    size_t wanted_ = 4;
    Status status_ = Status::NeedMore;
    FlashLoaderFrame frame_;
    std::string error_;
};

} // namespace vrdn::phonesim
