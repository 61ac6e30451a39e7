#pragma once
#include "OskerinMode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrdn::oskerin {

// Walks the image two bytes at a time: finds the marker, puts the size value
// into the size field in the byte order the marker asks for, and sums the
// bytes (8-bit modes) or big-endian words (bootcode) as they are written.
// An odd last byte is completed by a 0x00 that is read and summed but never
// written; in bootcode the last word is summed but not written.
class SizeFieldWalk {
public:
    SizeFieldWalk(Mode mode, std::uint64_t length, std::uint32_t sizeValue);

    // Takes the next bytes of the input (an even count, except at the end)
    // and gives what is to be written for them.
    const std::vector<std::uint8_t> &Feed(const std::uint8_t *data, std::size_t count);

    std::uint32_t Sum() const; // reduced to 8 or 16 bits
    std::uint32_t Complement() const;

private:
    enum class Order { None, BigEndian, LittleEndian };

    std::array<std::uint8_t, 2> SizeBytes(std::uint64_t position) const;

    Mode mode_;
    std::uint64_t length_;
    std::uint32_t sizeValue_;
    std::uint64_t markerOffset_;
    std::uint64_t position_ = 0;
    std::array<std::uint8_t, 2> markerHigh_{};
    Order order_ = Order::None;
    std::uint32_t sum_ = 0;
    std::vector<std::uint8_t> out_;
};

} // namespace vrdn::oskerin
