#pragma once
// Frames of the flash-loader message protocol, layout only (which ids exist,
// how many parameters each takes and the sector checksum belong to the two
// ends). All words little-endian.
//
//   message (host)   0 id u16 | 2 tag u16 | 4 flags u8 | 5 three zero bytes | 8 n x u32 parameters (n <= 3)
//   acknowledgement  the 8-byte message without parameters
//   command (host)   0 command byte | 1 three zero bytes
//   reply (phone)    0 code u8 | 1 three ignored bytes | 4 word 1 | 8 word 2 | 12 word 3

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vrdn::formats {

struct FlashLoaderMessage {
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kMaxParams = 3;
    static constexpr std::size_t kParamSize = 4;
    static constexpr std::size_t kMaxSize = kHeaderSize + kParamSize * kMaxParams;
    static constexpr std::size_t kIdOffset = 0;
    static constexpr std::size_t kTagOffset = 2;
    static constexpr std::size_t kFlagsOffset = 4;
    static constexpr std::size_t kReservedOffset = 5;
    static constexpr std::size_t kParamsOffset = 8;
    // Tags run 0 to 32767.
    static constexpr std::uint16_t kTagLimit = 0x8000;

    std::uint16_t id = 0;
    std::uint16_t tag = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 3> reserved{}; // zero on the wire; kept so a reader can check them
    std::size_t paramCount = 0;
    std::array<std::uint32_t, kMaxParams> params{};

    // 8 + 4 x paramCount.
    std::size_t Size() const { return kHeaderSize + kParamSize * paramCount; }

    // Writes Size() bytes to `out` and returns Size(); 0 (nothing written)
    // when `out` is too small.
    std::size_t EncodeTo(std::span<std::uint8_t> out) const;
    std::array<std::uint8_t, kMaxSize> Encode() const;

    // The header from the first 8 bytes and one parameter per whole 4 bytes
    // behind it. Nothing for fewer than 8 bytes or more than three parameters.
    static std::optional<FlashLoaderMessage> Decode(std::span<const std::uint8_t> bytes);

    bool operator==(const FlashLoaderMessage &) const = default;
};

struct FlashLoaderAck {
    static constexpr std::size_t kSize = FlashLoaderMessage::kHeaderSize;

    static std::array<std::uint8_t, kSize> Encode(std::uint16_t id, std::uint16_t tag);
};

struct FlashLoaderCommand {
    static constexpr std::size_t kSize = 4;

    static std::array<std::uint8_t, kSize> Encode(std::uint8_t command);
    // The command byte when the three bytes behind it are zero.
    static std::optional<std::uint8_t> Decode(std::span<const std::uint8_t> bytes);
};

struct FlashLoaderReply {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kCodeOffset = 0;
    static constexpr std::size_t kWordsOffset = 4;
    // The erase exchange's reply: the code and seven ignored bytes.
    static constexpr std::size_t kShortSize = 8;

    std::uint8_t code = 0;
    std::array<std::uint32_t, 3> words{};

    std::uint32_t Word1() const { return words[0]; }
    std::uint32_t Word2() const { return words[1]; }
    std::uint32_t Word3() const { return words[2]; }

    // Decodes what `bytes` hold (at most 16): missing bytes of a word read 0,
    // an empty span gives code 0.
    static FlashLoaderReply Decode(std::span<const std::uint8_t> bytes);

    // The 16 bytes, the ignored ones zero.
    std::array<std::uint8_t, kSize> Encode() const;

    bool operator==(const FlashLoaderReply &) const = default;
};

} // namespace vrdn::formats
