/*
 * Builds the host's frames byte by byte and reads the phone's replies for the flash-loader phone's
 * tests. Message lays out an 8-byte little-endian header (id, tag, flags, three zero bytes)
 * followed by 4-byte parameters, and Ack is a header alone. HostDriver passes each send to the
 * phone's Receive in one call and queues whatever the phone answered, so Next hands out 16-byte
 * replies in order no matter which send produced them. Pattern and Sum8 make test images and their
 * one-byte sums without using the phone's own code.
 */
#pragma once
// The host's side of the flash-loader protocol, written out byte by byte for
// the phone's own tests.

#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "phonesim/FlashLoaderPhone.h"

namespace vrdn::phonesim::test {

// The protocol's ids and codes as the host sends and expects them, spelled
// out here so that a wrong value in the phone's own table fails a test.
namespace wire {
constexpr uint16_t kStartReq = 0xF4;
// The sector forms are the plain ids with 0xBB in the high byte.
constexpr uint16_t kStartReqSector = 0xBBF4;
constexpr uint16_t kImageOkAck = 0xF0;
constexpr uint16_t kFinishedAckMore = 0xF5;
constexpr uint16_t kFinishedAck = 0xF1;
constexpr uint16_t kMoreRecords = 0x35;
constexpr uint16_t kCleanReq = 0x3A;
constexpr uint16_t kCleanReqSector = 0xBB3A;
constexpr uint16_t kUploadReq = 0x5B;
constexpr uint16_t kUploadReqSector = 0xBB5B;
constexpr uint16_t kResetReq = 0xF9;
constexpr uint16_t kImeiDownload = 0x41;
constexpr uint16_t kImeiUpload = 0x42;
constexpr uint16_t kMemSizeUpload = 0x43;
constexpr uint16_t kKeyBoxDownload = 0x44;
constexpr uint16_t kKeyBoxUpload = 0x45;
constexpr uint16_t kCkdataDownload = 0x46;
constexpr uint16_t kCkdataUpload = 0x47;
constexpr uint16_t kDevInfoDownload = 0x48;
constexpr uint16_t kDevInfoUpload = 0x49;
constexpr uint8_t kAutoClose = 0x4A;
constexpr uint8_t kRpmbKey = 0x4B;

constexpr uint8_t kImageOk = 0x26;
constexpr uint8_t kFailed = 0x28;
constexpr uint8_t kFinished = 0x29;
constexpr uint8_t kAddrWrong = 0x2B;
constexpr uint8_t kImageTooLarge = 0x2C;
constexpr uint8_t kCleanDone = 0x3B;

// As the tests show, this marker is honoured only in the first sector request's sum word.
constexpr uint32_t kSkipChecksum = 0x76540001;
} // namespace wire

inline void PutLe(std::vector<uint8_t> &bytes, uint64_t value, int width) {
    // Lowest byte first. Bits above width bytes are dropped, e.g. 0xBBF4 with width 2 gives F4 BB.
    for (int at = 0; at < width; ++at)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * at)));
}

inline std::vector<uint8_t> Message(uint16_t id, uint8_t flags, const std::vector<uint32_t> &params,
                                    uint16_t tag = 0x1234) {
    std::vector<uint8_t> bytes;
    PutLe(bytes, id, 2);
    PutLe(bytes, tag, 2);
    bytes.push_back(flags);
    // Three zero bytes complete the 8-byte header, so Message(0xF4, 2, {a, b, 0}) is 8 + 12 = 20
    // bytes.
    PutLe(bytes, 0, 3);
    for (uint32_t param : params)
        PutLe(bytes, param, 4);
    return bytes;
}

inline std::vector<uint8_t> Ack(uint16_t id) { return Message(id, 0, {}); }
// One command byte padded to 4 bytes.
inline std::vector<uint8_t> Command(uint8_t byte) { return {byte, 0, 0, 0}; }

struct Reply {
    uint8_t code = 0;
    uint32_t w1 = 0;
    uint32_t w2 = 0;
    uint32_t w3 = 0;
};

// Little-endian. at + 3 must lie inside bytes.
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
        // Replies pile up across sends, so a reply produced by one send can be read after later
        // sends.
        pending_.insert(pending_.end(), out.begin(), out.end());
    }
    void SendByteByByte(const std::vector<uint8_t> &bytes) {
        // One Receive per byte, so frames split across calls get exercised.
        for (uint8_t byte : bytes)
            Send({byte});
    }
    std::vector<uint8_t> Take(size_t size) {
        // A short answer fails the test but still returns whatever bytes there are.
        EXPECT_GE(pending_.size(), size) << "the phone answered too little";
        size = std::min(size, pending_.size());
        std::vector<uint8_t> bytes(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
        return bytes;
    }
    Reply Next() {
        std::vector<uint8_t> bytes = Take(16);
        // Zero padding turns a missing reply into code 0 and zero words, rather than a read past
        // the end.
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
    // The unsigned total wraps at 2^32, a multiple of 256, so its low byte is still the sum modulo
    // 256.
    return static_cast<uint8_t>(sum);
}

} // namespace vrdn::phonesim::test
