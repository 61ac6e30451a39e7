/*
 * Reads and writes the 12-byte record header as three little-endian words: address at offset 0,
 * length at 4, property at 8.
 */
#include "flashimage/RecordHeader.h"

#include "vrdn/formats/ByteOrder.h"

namespace vrdn::flashimage {

using formats::LoadLe32;
using formats::StoreLe32;

namespace {
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kPropertyOffset = 8;
} // namespace

// Only the size is checked. The words are taken as they are, and bytes past the twelfth are
// ignored.
std::optional<RecordHeader> RecordHeader::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    RecordHeader header;
    header.address = LoadLe32(bytes.data());
    header.length = LoadLe32(bytes.data() + kLengthOffset);
    header.property = LoadLe32(bytes.data() + kPropertyOffset);
    return header;
}

std::array<std::uint8_t, RecordHeader::kSize> RecordHeader::Encode() const {
    std::array<std::uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

void RecordHeader::EncodeTo(std::span<std::uint8_t, kSize> out) const {
    StoreLe32(out.data(), address);
    StoreLe32(out.data() + kLengthOffset, length);
    StoreLe32(out.data() + kPropertyOffset, property);
}

} // namespace vrdn::flashimage
