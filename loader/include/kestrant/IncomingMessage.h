#pragma once
// The phone's reply of the flash-loader message protocol: a code byte, three
// ignored bytes and three little-endian u32 words (16 bytes). Shorter replies
// (the 8-byte erase reply, the head of an upload reply) decode what they hold.

#include <cstddef>
#include <cstdint>

#include "kestrant/Export.h"

class KESTRANT_API IncomingMessage {
public:
    static constexpr size_t kSize = 16;

    IncomingMessage() = default;
    // Decodes the first size bytes (at most 16); missing words read 0.
    IncomingMessage(const uint8_t *bytes, size_t size);

    uint8_t Code() const { return code_; }
    uint32_t Word1() const { return words_[0]; }
    uint32_t Word2() const { return words_[1]; }
    uint32_t Word3() const { return words_[2]; }

private:
    uint8_t code_ = 0;
    uint32_t words_[3] = {};
};
