#pragma once
#include "flashimage/Signature.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vrdn::flashimage {

// The first 15 bytes of a flash image file: the signature and two unsigned
// 32-bit little-endian words. In the two NUCLEUS kinds the words count the
// NUCLEUS records and the WinMobile records behind them; in a WinMobile bin
// file they are the image start address and the image length.
struct ImageFileHeader {
    static constexpr std::size_t kSize = 15;
    static constexpr std::size_t kWord1Offset = 7;
    static constexpr std::size_t kWord2Offset = 11;

    std::array<std::uint8_t, kSignatureSize> signature{};
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;

    // A header of the given kind (Raw gives seven zero bytes as signature).
    static ImageFileHeader Make(FileKind kind, std::uint32_t word1, std::uint32_t word2);

    // Nothing when fewer than 15 bytes are given.
    static std::optional<ImageFileHeader> Decode(std::span<const std::uint8_t> bytes);

    std::array<std::uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<std::uint8_t, kSize> out) const;

    FileKind Kind() const;

    // The words under the names of the NUCLEUS kinds ...
    std::uint32_t NucleusRecordCount() const { return word1; }
    std::uint32_t WinMobileRecordCount() const { return word2; }
    // ... and of a WinMobile bin file.
    std::uint32_t ImageStart() const { return word1; }
    std::uint32_t ImageLength() const { return word2; }
};

// Offset of the first WinMobile record of a NUCLEUS file: behind the header
// and `nucleusCount` records of `firstLength` data bytes each (64-bit, so a
// large count cannot wrap).
constexpr std::uint64_t FirstWinMobileRecordOffset(std::uint32_t nucleusCount, std::uint32_t firstLength) {
    constexpr std::uint64_t kRecordHeaderSize = 12;
    return ImageFileHeader::kSize + static_cast<std::uint64_t>(nucleusCount) *
                                        (static_cast<std::uint64_t>(firstLength) + kRecordHeaderSize);
}

} // namespace vrdn::flashimage
