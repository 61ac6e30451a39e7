/*
 * Checks the byte layouts of the flash loader framing, all little-endian. A message is a 16-bit
 * id, a 16-bit tag, a flags byte, three reserved bytes and up to three 32-bit parameters. The
 * acknowledgement is 8 bytes, the command 4, and the reply up to 16: a code byte, three ignored
 * bytes and three words. Decoding a message derives its parameter count from the length, and
 * decoding a reply treats missing bytes as zeros.
 */
#include "vrdn/formats/FlashLoaderFrame.h"

#include <gtest/gtest.h>

#include "Bytes.h"

namespace vrdn::formats {
namespace {

TEST(FlashLoaderMessageTest, EncodesIdTagFlagsAndParameters) {
    FlashLoaderMessage message;
    message.id = 0xBBF4;
    message.tag = 0x1234;
    message.flags = 2;
    message.paramCount = 3;
    message.params = {0x00800000, 0x00010000, 0};
    // 8 fixed bytes plus 3 parameters of 4 bytes give 20.
    EXPECT_EQ(message.Size(), 20u);
    EXPECT_EQ(AsVector(message.Encode()), Bytes({0xF4, 0xBB, 0x34, 0x12, 0x02, 0,    0, 0, 0x00, 0x00,
                                                 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0, 0, 0,    0}));
    const auto decoded = FlashLoaderMessage::Decode(message.Encode());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, message);
}

TEST(FlashLoaderMessageTest, ParameterCountFollowsTheLength) {
    const auto bytes = Bytes({0x3A, 0x00, 0xFF, 0x7F, 0x00, 0x01, 0x02, 0x03, 0x10, 0,   0,
                              0,    0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
    const std::size_t params[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
    // Sizes 8 to 21 decode with (size − 8) / 4 parameters, at most 3; bytes short of a whole
    // parameter are dropped, so 11 bytes still give 0.
    for (std::size_t size = 8; size <= 21; ++size) {
        const auto message = FlashLoaderMessage::Decode(std::span(bytes.data(), size));
        ASSERT_TRUE(message.has_value()) << size;
        EXPECT_EQ(message->paramCount, params[size - 8]) << size;
    }
    const auto message = FlashLoaderMessage::Decode(std::span(bytes.data(), 16));
    EXPECT_EQ(message->id, 0x3Au);
    EXPECT_EQ(message->tag, 0x7FFFu);
    EXPECT_EQ(message->flags, 0u);
    // The reserved bytes are kept as read; they need not be zero.
    EXPECT_EQ(message->reserved, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(message->params[0], 0x10u);
    EXPECT_EQ(message->params[1], 0xFFFFFFFFu);
    // 7 bytes cannot hold the fixed part, and 24 bytes are refused as too long.
    EXPECT_FALSE(FlashLoaderMessage::Decode(std::span(bytes.data(), 7)).has_value());
    std::vector<std::uint8_t> tooLong(24, 0);
    EXPECT_FALSE(FlashLoaderMessage::Decode(tooLong).has_value());
}

TEST(FlashLoaderMessageTest, EncodeToNeedsRoomForEveryByte) {
    FlashLoaderMessage message;
    message.id = 0xF9;
    message.paramCount = 2;
    std::vector<std::uint8_t> out(15, 0xEE);
    // Two parameters need 16 bytes; with 15 the call returns 0 and writes nothing, which the
    // unchanged 0xEE bytes show.
    EXPECT_EQ(message.EncodeTo(out), 0u);
    EXPECT_EQ(out, std::vector<std::uint8_t>(15, 0xEE));
    out.resize(16);
    EXPECT_EQ(message.EncodeTo(out), 16u);
    EXPECT_EQ(out, Bytes({0xF9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FlashLoaderAckTest, IsTheEightByteMessage) {
    // The id and tag go first and the remaining four bytes are zero, the same as a message with no
    // parameters.
    EXPECT_EQ(AsVector(FlashLoaderAck::Encode(0xF0, 0x0102)), Bytes({0xF0, 0x00, 0x02, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(AsVector(FlashLoaderAck::Encode(0xBB35, 0x7FFF)), Bytes({0x35, 0xBB, 0xFF, 0x7F, 0, 0, 0, 0}));
}

TEST(FlashLoaderCommandTest, OneByteAndThreeZeros) {
    EXPECT_EQ(AsVector(FlashLoaderCommand::Encode(0x4A)), Bytes({0x4A, 0, 0, 0}));
    EXPECT_EQ(FlashLoaderCommand::Decode(Bytes({0x4B, 0, 0, 0})), std::optional<std::uint8_t>(0x4B));
    // Non-zero padding or only three bytes make the decode fail.
    EXPECT_FALSE(FlashLoaderCommand::Decode(Bytes({0x4B, 0, 0, 1})).has_value());
    EXPECT_FALSE(FlashLoaderCommand::Decode(Bytes({0x4B, 1, 0, 0})).has_value());
    EXPECT_FALSE(FlashLoaderCommand::Decode(Bytes({0x4B, 0, 0})).has_value());
}

TEST(FlashLoaderReplyTest, DecodesCodeAndThreeWords) {
    const auto bytes = Bytes(
        {0x26, 0xAA, 0xBB, 0xCC, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x54, 0x76, 0x78, 0x56, 0x34, 0x12});
    const FlashLoaderReply reply = FlashLoaderReply::Decode(bytes);
    EXPECT_EQ(reply.code, 0x26u);
    // Bytes 1 to 3 (AA BB CC) are skipped; the words come from bytes 4–7, 8–11 and 12–15.
    EXPECT_EQ(reply.Word1(), 0x00010000u);
    EXPECT_EQ(reply.Word2(), 0x76540001u);
    EXPECT_EQ(reply.Word3(), 0x12345678u);
    // Encoding leaves the ignored bytes zero.
    EXPECT_EQ(AsVector(reply.Encode()),
              Bytes({0x26, 0, 0, 0, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x54, 0x76, 0x78, 0x56, 0x34, 0x12}));
}

TEST(FlashLoaderReplyTest, ShortRepliesDecodeWhatTheyHold) {
    const auto bytes =
        Bytes({0x3B, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD});
    const FlashLoaderReply erase = FlashLoaderReply::Decode(std::span(bytes.data(), 8));
    EXPECT_EQ(erase.code, 0x3Bu);
    // With 8 bytes, Word1 is complete and the later words are zero.
    EXPECT_EQ(erase.Word1(), 0x44332211u);
    EXPECT_EQ(erase.Word2(), 0u);
    const FlashLoaderReply partial = FlashLoaderReply::Decode(std::span(bytes.data(), 6));
    // A word cut short keeps the bytes present as its low bytes: 11 22 give 0x2211.
    EXPECT_EQ(partial.Word1(), 0x2211u);
    EXPECT_EQ(FlashLoaderReply::Decode(std::span(bytes.data(), 1)), (FlashLoaderReply{0x3B, {0, 0, 0}}));
    EXPECT_EQ(FlashLoaderReply::Decode({}), FlashLoaderReply{});
    // Bytes beyond the sixteenth are not looked at.
    EXPECT_EQ(FlashLoaderReply::Decode(bytes).Word3(), 0xCCBBAA99u);
}

} // namespace
} // namespace vrdn::formats
