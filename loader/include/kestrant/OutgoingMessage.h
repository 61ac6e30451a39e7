#pragma once
// The host's command packet of the flash-loader message protocol, built byte
// by byte in little-endian: message id (u16), a fresh tag (u16), flags (u8),
// three zero bytes, then up to three u32 parameters. An acknowledgement is
// the 8-byte form without parameters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "kestrant/Export.h"

class KESTRANT_API OutgoingMessage {
public:
    static constexpr size_t kHeaderSize = 8;
    static constexpr size_t kMaxParams = 3;
    static constexpr size_t kMaxSize = kHeaderSize + 4 * kMaxParams;
    static constexpr uint16_t kTagLimit = 32768; // tags run 0 to 32767

    // Parameters beyond kMaxParams are dropped.
    OutgoingMessage(uint16_t id, uint8_t flags, std::initializer_list<uint32_t> params);
    // The 8-byte acknowledgement.
    static OutgoingMessage Ack(uint16_t id);

    // Fills a cleared buffer of at least 8 + 4 x count bytes and returns the
    // length in 32-bit words (count + 2). BuildOutgoingMessage leaves the
    // flags byte 0.
    static unsigned BuildOutgoingMessageEx(unsigned count, const uint32_t *params, uint8_t *buffer,
                                           uint16_t id, uint8_t flags);
    static unsigned BuildOutgoingMessage(unsigned count, const uint32_t *params, uint8_t *buffer,
                                         uint16_t id);

    // A fresh tag from this thread's generator.
    static uint16_t NextTag();

    const uint8_t *Data() const { return bytes_.data(); }
    unsigned Size() const { return static_cast<unsigned>(size_); }

private:
    std::array<uint8_t, kMaxSize> bytes_{};
    size_t size_ = kHeaderSize;
};
