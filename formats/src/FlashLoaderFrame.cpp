/*
 * Encodes and decodes the flash-loader frames with the little-endian helpers. A message writes its
 * 8-byte header, then up to three parameters. The acknowledgement reuses the message encoder with
 * no parameters. A command is one byte followed by three zeros. Reply decoding pads a short read
 * with zeros before taking its three words.
 */
#include "vrdn/formats/FlashLoaderFrame.h"

#include <algorithm>

#include "vrdn/formats/ByteOrder.h"

namespace vrdn::formats {

std::size_t FlashLoaderMessage::EncodeTo(std::span<std::uint8_t> out) const {
    // A paramCount above three is clamped, so the loop never reads past params or writes past 20
    // bytes.
    const std::size_t count = std::min(paramCount, kMaxParams);
    // Nothing is written unless the whole frame fits.
    if (out.size() < kHeaderSize + kParamSize * count) {
        return 0;
    }
    std::uint8_t *p = out.data();
    StoreLe16(p + kIdOffset, id);
    StoreLe16(p + kTagOffset, tag);
    p[kFlagsOffset] = flags;
    // The reserved bytes are written as stored, not forced to zero.
    std::copy(reserved.begin(), reserved.end(), p + kReservedOffset);
    for (std::size_t i = 0; i < count; ++i) {
        StoreLe32(p + kParamsOffset + kParamSize * i, params[i]);
    }
    return kHeaderSize + kParamSize * count;
}

std::array<std::uint8_t, FlashLoaderMessage::kMaxSize> FlashLoaderMessage::Encode() const {
    std::array<std::uint8_t, kMaxSize> out{};
    // kMaxSize always fits; bytes behind the encoded frame stay zero, and Size() tells how many
    // count.
    EncodeTo(out);
    return out;
}

std::optional<FlashLoaderMessage> FlashLoaderMessage::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    // Trailing bytes short of a whole parameter are dropped: 13 bytes give one parameter, while 24
    // bytes give four and are refused.
    const std::size_t count = (bytes.size() - kHeaderSize) / kParamSize;
    if (count > kMaxParams) {
        return std::nullopt;
    }
    const std::uint8_t *p = bytes.data();
    FlashLoaderMessage message;
    message.id = LoadLe16(p + kIdOffset);
    message.tag = LoadLe16(p + kTagOffset);
    message.flags = p[kFlagsOffset];
    std::copy_n(p + kReservedOffset, message.reserved.size(), message.reserved.begin());
    message.paramCount = count;
    for (std::size_t i = 0; i < count; ++i) {
        message.params[i] = LoadLe32(p + kParamsOffset + kParamSize * i);
    }
    return message;
}

std::array<std::uint8_t, FlashLoaderAck::kSize> FlashLoaderAck::Encode(std::uint16_t id, std::uint16_t tag) {
    FlashLoaderMessage ack;
    ack.id = id;
    ack.tag = tag;
    std::array<std::uint8_t, kSize> out{};
    // A default message has no parameters and zero flags and reserved bytes, so exactly the 8
    // header bytes are written.
    ack.EncodeTo(out);
    return out;
}

std::array<std::uint8_t, FlashLoaderCommand::kSize> FlashLoaderCommand::Encode(std::uint8_t command) {
    return {command, 0, 0, 0};
}

std::optional<std::uint8_t> FlashLoaderCommand::Decode(std::span<const std::uint8_t> bytes) {
    // Bytes behind the fourth are ignored.
    if (bytes.size() < kSize || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0) {
        return std::nullopt;
    }
    return bytes[0];
}

FlashLoaderReply FlashLoaderReply::Decode(std::span<const std::uint8_t> bytes) {
    FlashLoaderReply reply;
    // Code and words stay 0.
    if (bytes.empty()) {
        return reply;
    }
    reply.code = bytes[kCodeOffset];
    // A zeroed 16-byte copy lets a short reply decode: with 6 bytes, Word1 takes bytes 4 and 5 and
    // two zeros, and Word2 and Word3 read 0. Bytes beyond 16 are ignored.
    std::array<std::uint8_t, kSize> full{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSize), full.begin());
    for (std::size_t i = 0; i < reply.words.size(); ++i) {
        reply.words[i] = LoadLe32(full.data() + kWordsOffset + 4 * i);
    }
    return reply;
}

std::array<std::uint8_t, FlashLoaderReply::kSize> FlashLoaderReply::Encode() const {
    // Bytes 1 to 3 stay zero.
    std::array<std::uint8_t, kSize> out{};
    out[kCodeOffset] = code;
    for (std::size_t i = 0; i < words.size(); ++i) {
        StoreLe32(out.data() + kWordsOffset + 4 * i, words[i]);
    }
    return out;
}

} // namespace vrdn::formats
