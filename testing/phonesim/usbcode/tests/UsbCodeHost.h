#pragma once
// The host's bytes of the USB code set written out by hand, for the phone's
// own tests: ids and codes are literals here, so a wrong value in the
// phone's table fails a test.

#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "phonesim/UsbCodePhone.h"

namespace vrdn::phonesim::test {

inline void AppendLe32(std::vector<uint8_t> &bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// [cmd, 0, tag lo, tag hi, flags, 0, 0, 0, p1, p2]
inline std::vector<uint8_t> Packet(uint8_t cmd, uint8_t flags, uint32_t p1, uint32_t p2) {
    std::vector<uint8_t> bytes{cmd, 0, 0x21, 0x43, flags, 0, 0, 0};
    AppendLe32(bytes, p1);
    AppendLe32(bytes, p2);
    return bytes;
}
inline std::vector<uint8_t> Ack(uint8_t cmd) { return {cmd, 0, 0x07, 0x00, 0, 0, 0, 0}; }

inline uint32_t Le32(const std::vector<uint8_t> &bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

inline uint8_t Sum(const std::vector<uint8_t> &bytes) {
    uint8_t sum = 0;
    for (uint8_t byte : bytes)
        sum = static_cast<uint8_t>(sum + byte);
    return sum;
}

inline std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<uint8_t>(seed + at * 13 + (at >> 9));
    return bytes;
}

struct Answer {
    uint8_t code = 0;
    uint32_t w1 = 0;
    uint32_t w2 = 0;
};

// What the phone's tests spell out.
namespace names {
using test::Ack;
using test::Bytes;
using test::Packet;
using test::Sum;
} // namespace names

// Feeds the phone and hands out what it answered, in order.
class Host {
public:
    explicit Host(UsbCodePhone &phone) : phone_(phone) {}

    void Send(const std::vector<uint8_t> &bytes) {
        std::vector<uint8_t> out;
        phone_.Receive(bytes.data(), bytes.size(), out);
        pending_.insert(pending_.end(), out.begin(), out.end());
    }
    // The next size bytes the phone sent (fewer, and a failure, when it sent less).
    std::vector<uint8_t> Take(size_t size) {
        if (pending_.size() < size)
            ADD_FAILURE() << "the phone sent " << pending_.size() << " bytes, " << size << " wanted";
        std::vector<uint8_t> bytes;
        while (bytes.size() < size && !pending_.empty()) {
            bytes.push_back(pending_.front());
            pending_.pop_front();
        }
        return bytes;
    }
    Answer Next(size_t length = 16) {
        std::vector<uint8_t> bytes = Take(length);
        bytes.resize(16, 0);
        return {bytes[0], Le32(bytes, 4), Le32(bytes, 8)};
    }
    // The next 16-byte reply is exactly this one.
    void ExpectNext(uint8_t code, uint32_t w1, uint32_t w2) {
        const Answer answer = Next();
        EXPECT_EQ(answer.code, code);
        EXPECT_EQ(answer.w1, w1);
        EXPECT_EQ(answer.w2, w2);
    }
    size_t Pending() const { return pending_.size(); }

private:
    UsbCodePhone &phone_;
    std::deque<uint8_t> pending_;
};

} // namespace vrdn::phonesim::test
