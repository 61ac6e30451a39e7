#pragma once
// The phone's side of a flash-loader exchange written out in advance: its
// 16-byte replies and the data it sends, in order, and a reader of what the
// host wrote, message by message.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProtocolCallbacks.h"
#include "vrdn/testing/RecordingLogger.h"

namespace kestrant_test {

// The phone's reply codes, as the phone sends them.
constexpr uint8_t kImageOk = 0x26;
constexpr uint8_t kFinished = 0x29;
constexpr uint8_t kAddrWrong = 0x2B;
constexpr uint8_t kTooLarge = 0x2C;
constexpr uint8_t kCleanDone = 0x3B;

// A 16-byte reply: the code, three ignored bytes, three little-endian words.
inline std::string Reply(uint8_t code, uint32_t word1 = 0, uint32_t word2 = 0, uint32_t word3 = 0) {
    std::string bytes(16, '\0');
    bytes[0] = static_cast<char>(code);
    const uint32_t words[3] = {word1, word2, word3};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[4 + 4 * w + b] = static_cast<char>((words[w] >> (8 * b)) & 0xFF);
    return bytes;
}

// The erase's 8-byte reply.
inline std::string ShortReply(uint8_t code) { return Reply(code).substr(0, 8); }

inline uint8_t Sum8(const std::string &bytes) {
    unsigned sum = 0;
    for (unsigned char byte : bytes)
        sum += byte;
    return static_cast<uint8_t>(sum);
}

// Reads the host's bytes front to back.
class Written {
public:
    explicit Written(std::string bytes) : bytes_(std::move(bytes)) {}

    // A message with count parameters: its id, flags and parameters (the tag
    // is the host's own and not looked at).
    struct Message {
        uint16_t id = 0;
        uint8_t flags = 0;
        std::vector<uint32_t> params;
    };
    Message Next(size_t count) {
        Message message;
        const std::string bytes = Take(8 + 4 * count);
        if (bytes.size() < 8 + 4 * count)
            return message;
        message.id = static_cast<uint16_t>(Byte(bytes, 0) | Byte(bytes, 1) << 8);
        message.flags = Byte(bytes, 4);
        for (size_t p = 0; p < count; ++p) {
            uint32_t value = 0;
            for (int b = 3; b >= 0; --b)
                value = value << 8 | Byte(bytes, 8 + 4 * p + static_cast<size_t>(b));
            message.params.push_back(value);
        }
        return message;
    }
    // An acknowledgement: its id.
    uint16_t Ack() { return Next(0).id; }
    std::string Take(size_t length) {
        const std::string part = bytes_.substr(at_, length);
        at_ += part.size();
        return part;
    }
    size_t Left() const { return bytes_.size() - at_; }

private:
    static uint8_t Byte(const std::string &bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

    std::string bytes_;
    size_t at_ = 0;
};

// A flash-loader protocol's callbacks: its lines as "[Port3]Kestrant->" and
// each progress report, kept.
class FlashLoaderLinkTest : public ::testing::Test {
protected:
    FlashLoaderLinkTest() {
        callbacks_.log = kestrant::ProtocolLog(&logger_, "Kestrant", 3, "Kestrant");
        callbacks_.progress = [this](unsigned bytes) { progress_.push_back(bytes); };
    }

    vrdn::testing::RecordingLogger logger_;
    kestrant::ProtocolCallbacks callbacks_;
    std::vector<unsigned> progress_;
};

} // namespace kestrant_test
