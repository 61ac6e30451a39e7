#include "kestrant/OutgoingMessage.h"

#include <random>

namespace {
void PutLe(uint8_t *at, uint32_t value, int width) {
    for (int byte = 0; byte < width; ++byte)
        at[byte] = static_cast<uint8_t>(value >> (8 * byte));
}
} // namespace

uint16_t OutgoingMessage::NextTag() {
    // Every driving thread has its own generator: nothing to lock.
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<uint16_t>(generator() % kTagLimit);
}

unsigned OutgoingMessage::BuildOutgoingMessageEx(unsigned count, const uint32_t *params, uint8_t *buffer,
                                                 uint16_t id, uint8_t flags) {
    PutLe(buffer, id, 2);
    PutLe(buffer + 2, NextTag(), 2);
    buffer[4] = flags;
    for (unsigned index = 0; index < count; ++index)
        PutLe(buffer + kHeaderSize + 4 * index, params[index], 4);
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
        if (count == kMaxParams)
            break;
        values[count++] = param;
    }
    size_ = 4 * BuildOutgoingMessageEx(static_cast<unsigned>(count), values.data(), bytes_.data(), id, flags);
}

OutgoingMessage OutgoingMessage::Ack(uint16_t id) { return OutgoingMessage(id, 0, {}); }
