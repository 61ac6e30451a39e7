// The frames as bytes on the wire.

#include <gtest/gtest.h>

#include <set>

#include "kestrant/IncomingMessage.h"
#include "kestrant/OutgoingMessage.h"

namespace {

// Copies exactly Size() bytes from Data(), so any byte written past the frame would show up as a
// size mismatch.
std::vector<uint8_t> Bytes(const OutgoingMessage &message) {
    return {message.Data(), message.Data() + message.Size()};
}

// Bytes 0–1 hold the id, little-endian, and bytes 2–3 hold the tag. Then come the flag word and
// three parameters, four bytes each, for 4 + 4 + 12 = 20 bytes.
TEST(OutgoingMessage, LittleEndianFieldsAndNothingBehind) {
    const OutgoingMessage start(0xBBF4, 8, {0x800000, 0x11223344, 0});
    const std::vector<uint8_t> bytes = Bytes(start);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 0xF4);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_LT(bytes[3], 0x80) << "tags stay below 32768";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()),
              (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0x80, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}));

    // An acknowledgement is just the header plus one zero word: 8 bytes.
    const std::vector<uint8_t> ack = Bytes(OutgoingMessage::Ack(0xF1));
    ASSERT_EQ(ack.size(), 8u);
    EXPECT_EQ(ack[0], 0xF1);
    EXPECT_EQ(ack[1], 0x00);
    EXPECT_EQ(std::vector<uint8_t>(ack.begin() + 4, ack.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// The Ex builder puts its flag 1 at byte 4, and 0x324 lands at byte 12 as 0x24, 0x03. The plain
// builder leaves byte 4 at zero.
TEST(OutgoingMessage, BuildersFillACallersBuffer) {
    uint8_t buffer[20] = {};
    const uint32_t params[] = {3, 0x324};
    EXPECT_EQ(OutgoingMessage::BuildOutgoingMessageEx(2, params, buffer, 0xF4, 1), 4u);
    EXPECT_EQ(buffer[4], 1);
    EXPECT_EQ(buffer[8], 3);
    EXPECT_EQ(buffer[12], 0x24);
    EXPECT_EQ(buffer[13], 0x03);
    EXPECT_EQ(buffer[16], 0) << "nothing behind the parameters";
    uint8_t plain[16] = {};
    EXPECT_EQ(OutgoingMessage::BuildOutgoingMessage(2, params, plain, 0x3A), 4u);
    EXPECT_EQ(plain[4], 0);
}

// Over 200 draws, every tag stays below kTagLimit and more than 150 are distinct. Repeats are
// allowed, but only a few.
TEST(OutgoingMessage, TagsAreFreshAndInRange) {
    std::set<uint16_t> tags;
    for (int i = 0; i < 200; ++i) {
        const uint16_t tag = OutgoingMessage::NextTag();
        EXPECT_LT(tag, OutgoingMessage::kTagLimit);
        tags.insert(tag);
    }
    EXPECT_GT(tags.size(), 150u);
}

// The code is byte 0; bytes 1–3 are ignored. The words come from offsets 4, 8 and 12,
// little-endian.
TEST(IncomingMessage, DecodesWhatItHolds) {
    const uint8_t bytes[16] = {0x29, 9, 9, 9, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    const IncomingMessage reply(bytes, sizeof bytes);
    EXPECT_EQ(reply.Code(), 0x29);
    EXPECT_EQ(reply.Word1(), 1u);
    EXPECT_EQ(reply.Word2(), 0u);
    EXPECT_EQ(reply.Word3(), 1u);
    // Words beyond an 8-byte reply read as 0 rather than past the buffer.
    const IncomingMessage shortReply(bytes, 8);
    EXPECT_EQ(shortReply.Word2(), 0u);
    EXPECT_EQ(shortReply.Word3(), 0u);
}

} // namespace
