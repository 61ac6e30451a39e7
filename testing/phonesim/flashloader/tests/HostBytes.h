#pragma once
// The host's side of the flash-loader protocol, written out byte by byte for
// the phone's own tests.

#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "phonesim/FlashLoaderPhone.h"

namespace vrdn::phonesim::test {

inline void PutLe(std::vector<uint8_t> &bytes, uint64_t value, int width) {
    for (int at = 0; at < width; ++at)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * at)));
}

inline std::vector<uint8_t> Message(uint16_t id, uint8_t flags, const std::vector<uint32_t> &params,
                                    uint16_t tag = 0x1234) {
    std::vector<uint8_t> bytes;
    PutLe(bytes, id, 2);
    PutLe(bytes, tag, 2);
    bytes.push_back(flags);
    PutLe(bytes, 0, 3);
    for (uint32_t param : params)
        PutLe(bytes, param, 4);
    return bytes;
}

inline std::vector<uint8_t> Ack(uint16_t id) { return Message(id, 0, {}); }
inline std::vector<uint8_t> Command(uint8_t byte) { return {byte, 0, 0, 0}; }

struct Reply {
    uint8_t code = 0;
    uint32_t w1 = 0;
    uint32_t w2 = 0;
    uint32_t w3 = 0;
};

inline uint32_t WordAt(const std::vector<uint8_t> &bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// Feeds a phone and hands out what it answered, in order.
class HostDriver {
public:
    explicit HostDriver(FlashLoaderPhone &phone) : phone_(phone) {}

    void Send(const std::vector<uint8_t> &bytes) {
        std::vector<uint8_t> out;
        phone_.Receive(bytes.data(), bytes.size(), out);
        pending_.insert(pending_.end(), out.begin(), out.end());
    }
    void SendByteByByte(const std::vector<uint8_t> &bytes) {
        for (uint8_t byte : bytes)
            Send({byte});
    }
    std::vector<uint8_t> Take(size_t size) {
        EXPECT_GE(pending_.size(), size) << "the phone answered too little";
        size = std::min(size, pending_.size());
        std::vector<uint8_t> bytes(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
        return bytes;
    }
    Reply Next() {
        std::vector<uint8_t> bytes = Take(16);
        bytes.resize(16, 0);
        return {bytes[0], WordAt(bytes, 4), WordAt(bytes, 8), WordAt(bytes, 12)};
    }
    size_t Pending() const { return pending_.size(); }

private:
    FlashLoaderPhone &phone_;
    std::deque<uint8_t> pending_;
};

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<uint8_t>(seed + at * 7 + (at >> 8));
    return bytes;
}

inline uint8_t Sum8(const std::vector<uint8_t> &bytes) {
    unsigned sum = 0;
    for (uint8_t byte : bytes)
        sum += byte;
    return static_cast<uint8_t>(sum);
}

} // namespace vrdn::phonesim::test
