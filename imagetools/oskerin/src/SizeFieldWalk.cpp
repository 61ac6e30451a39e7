/*
 * Implements the single pass over the image: the constructor picks the marker offset from the
 * mode, and Feed is called on consecutive chunks while position_, the marker's first half and the
 * byte order carry over between calls. Sum or Complement read the running total after the last
 * chunk. Feed clears and refills out_, so the returned reference is good only until the next call.
 */
#include "SizeFieldWalk.h"

namespace vrdn::oskerin {

namespace {
constexpr std::uint64_t kChecksumMarker = 0x20;
constexpr std::uint64_t kNandbootMarker = 0x60;
constexpr std::uint64_t kSizeFieldBehindMarker = 4;
constexpr std::uint32_t kBigEndianMarker = 0xBABEFACE;
constexpr std::uint32_t kLittleEndianMarker = 0xCEFABEBA;
constexpr std::uint32_t kByteMask = 0xFF;
constexpr std::uint32_t kWordMask = 0xFFFF;
} // namespace

SizeFieldWalk::SizeFieldWalk(Mode mode, std::uint64_t length, std::uint32_t sizeValue)
    : mode_(mode), length_(length), sizeValue_(sizeValue),
      markerOffset_(mode == Mode::Nandboot ? kNandbootMarker : kChecksumMarker) {}

std::array<std::uint8_t, 2> SizeFieldWalk::SizeBytes(std::uint64_t position) const {
    if (order_ == Order::None) {
        return {0, 0};
    }
    const std::array<std::uint8_t, 4> be{
        static_cast<std::uint8_t>(sizeValue_ >> 24), static_cast<std::uint8_t>(sizeValue_ >> 16),
        static_cast<std::uint8_t>(sizeValue_ >> 8), static_cast<std::uint8_t>(sizeValue_)};
    // The field behind the marker gets the value's high half in its first pair; little-endian
    // mirrors the bytes, so size 0x2C is 00 00 | 00 2C big-endian and 2C 00 | 00 00 little-endian.
    const std::size_t first = position == markerOffset_ + kSizeFieldBehindMarker ? 0 : 2;
    if (order_ == Order::BigEndian) {
        return {be[first], be[first + 1]};
    }
    return {be[3 - first], be[2 - first]};
}

const std::vector<std::uint8_t> &SizeFieldWalk::Feed(const std::uint8_t *data, std::size_t count) {
    out_.clear();
    for (std::size_t i = 0; i < count; i += 2) {
        const std::uint64_t j = position_;
        position_ += 2;
        // False only for the 0x00 that completes an odd last byte; the 8-bit modes neither write
        // nor sum it, and no size byte replaces it.
        const bool secondReal = j + 1 < length_;
        std::uint8_t first = data[i];
        std::uint8_t second = i + 1 < count ? data[i + 1] : 0;
        if (j == markerOffset_) {
            markerHigh_ = {first, second};
        } else if (j == markerOffset_ + 2) {
            const std::uint32_t marker = static_cast<std::uint32_t>(markerHigh_[0]) << 24 |
                                         static_cast<std::uint32_t>(markerHigh_[1]) << 16 |
                                         static_cast<std::uint32_t>(first) << 8 | second;
            order_ = marker == kBigEndianMarker      ? Order::BigEndian
                     : marker == kLittleEndianMarker ? Order::LittleEndian
                                                     : Order::None;
        } else if (j == markerOffset_ + kSizeFieldBehindMarker ||
                   j == markerOffset_ + kSizeFieldBehindMarker + 2) {
            const auto size = SizeBytes(j);
            first = size[0];
            if (secondReal) {
                second = size[1];
            }
        }
        if (mode_ == Mode::Bootcode) {
            sum_ += static_cast<std::uint32_t>(first) << 8 | second;
            // The pair at length-2 or later is summed but not written: with bytes 12 34 56, words
            // 1234 and 5600 are summed and only 12 34 is written.
            if (j + 2 < length_) {
                out_.push_back(first);
                out_.push_back(second);
            }
        } else {
            sum_ += first;
            out_.push_back(first);
            if (secondReal) {
                sum_ += second;
                out_.push_back(second);
            }
        }
    }
    return out_;
}

std::uint32_t SizeFieldWalk::Sum() const { return sum_ & (mode_ == Mode::Bootcode ? kWordMask : kByteMask); }

std::uint32_t SizeFieldWalk::Complement() const {
    if (mode_ == Mode::Bootcode) {
        // Adding this to the reduced sum gives 0 modulo 2^16 (2^8 below); the outer mask turns a
        // zero sum into 0 rather than 0x10000.
        return (0x10000 - Sum()) & kWordMask;
    }
    return (0x100 - Sum()) & kByteMask;
}

} // namespace vrdn::oskerin
