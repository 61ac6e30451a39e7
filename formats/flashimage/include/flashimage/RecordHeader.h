#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vrdn::flashimage {

// The 12 bytes in front of every record's data: three unsigned 32-bit
// little-endian words.
struct RecordHeader {
    static constexpr std::size_t kSize = 12;

    std::uint32_t address = 0;  // flash address of the record's first data byte
    std::uint32_t length = 0;   // data length the record declares
    std::uint32_t property = 0; // NUCLEUS record: property; WinMobile record: checksum

    // Nothing when fewer than 12 bytes are given.
    static std::optional<RecordHeader> Decode(std::span<const std::uint8_t> bytes);

    std::array<std::uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<std::uint8_t, kSize> out) const;

    // A WinMobile record list ends at the record whose address and third word
    // are both 0; its length word means nothing.
    bool IsEndRecord() const { return address == 0 && property == 0; }

    bool operator==(const RecordHeader &) const = default;
};

} // namespace vrdn::flashimage
