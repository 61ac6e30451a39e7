/*
 * Builds flash-loader request frames: a message id, a random tag and the flags, then up to
 * kMaxParams little-endian 32-bit parameters, with the frame's size worked out from the parameter
 * count.
 */
#include "kestrant/OutgoingMessage.h"

#include <random>

#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/FlashLoaderFrame.h"

namespace {
using Frame = vrdn::formats::FlashLoaderMessage;
} // namespace

uint16_t OutgoingMessage::NextTag() {
    // Every driving thread has its own generator: nothing to lock.
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<uint16_t>(generator() % kTagLimit);
}

unsigned OutgoingMessage::BuildOutgoingMessageEx(unsigned count, const uint32_t *params, uint8_t *buffer,
                                                 uint16_t id, uint8_t flags) {
    vrdn::formats::StoreLe16(buffer + Frame::kIdOffset, id);
    vrdn::formats::StoreLe16(buffer + Frame::kTagOffset, NextTag());
    buffer[Frame::kFlagsOffset] = flags;
    for (unsigned index = 0; index < count; ++index)
        vrdn::formats::StoreLe32(buffer + Frame::kParamsOffset + Frame::kParamSize * index, params[index]);
    // The size is in 32-bit words, two of them for the fixed fields: the constructor turns two
    // params into 4 words, which is 16 bytes.
    return count + 2;
}

unsigned OutgoingMessage::BuildOutgoingMessage(unsigned count, const uint32_t *params, uint8_t *buffer,
                                               uint16_t id) {
    return BuildOutgoingMessageEx(count, params, buffer, id, 0);
}

OutgoingMessage::OutgoingMessage(uint16_t id, uint8_t flags, std::initializer_list<uint32_t> params) {
    std::array<uint32_t, kMaxParams> values{};
    size_t count = 0;
    for (uint32_t param : params) {
        // Parameters past kMaxParams are dropped without notice.
        if (count == kMaxParams)
            break;
        values[count++] = param;
    }
    size_ = 4 * BuildOutgoingMessageEx(static_cast<unsigned>(count), values.data(), bytes_.data(), id, flags);
}

OutgoingMessage OutgoingMessage::Ack(uint16_t id) { return OutgoingMessage(id, 0, {}); }
