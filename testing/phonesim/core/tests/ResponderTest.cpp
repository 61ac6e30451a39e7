// Phone sides seen through a link that records what they send.

#include <gtest/gtest.h>

#include "phonesim/ProgramModeResponder.h"
#include "phonesim/RecordingLink.h"
#include "phonesim/ScriptResponder.h"

using vrdn::phonesim::Link;
using vrdn::phonesim::ProgramModeResponder;
using vrdn::phonesim::RecordingLink;
using vrdn::phonesim::ScriptResponder;

namespace {

// Each Feed is one chunk passed to OnBytes in a single call, as the transport would deliver it.
void Feed(vrdn::phonesim::PhoneSide &side, Link &link, const std::vector<uint8_t> &bytes) {
    side.OnBytes(bytes.data(), bytes.size(), link);
}

TEST(ScriptResponderTest, FramesSplitAndJoinedAnyHow) {
    RecordingLink link;
    // The first step has an empty expectation and goes out on connect. The next two frames then
    // arrive split and joined, as {1} and then {2, 3, 4}.
    ScriptResponder script({{{}, {0x55}}, {{1, 2, 3}, {0xA0}}, {{4}, {0xA1, 0xA2}}});
    script.OnConnect(link);
    EXPECT_EQ(std::vector<uint8_t>{0x55}, link.sent);
    Feed(script, link, {1});
    // This chunk completes the frame 1 2 3. After that frame is erased, the 4 matches the last
    // step in the same call.
    Feed(script, link, {2, 3, 4});
    EXPECT_EQ((std::vector<uint8_t>{0x55, 0xA0, 0xA1, 0xA2}), link.sent);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(link.journal.Violations().empty());
    // Once the script has ended, any byte is a violation, shown in hex as "09".
    Feed(script, link, {9});
    ASSERT_EQ(1u, link.journal.Violations().size());
    EXPECT_EQ("bytes after the script ended: 09", link.journal.Violations()[0]);
}

TEST(ScriptResponderTest, WrongByteIsAViolationAndGetsNoAnswer) {
    RecordingLink link;
    ScriptResponder script({{{1, 2, 3}, {0xA0}}});
    // The mismatch shows at the second byte. The violation quotes the whole expected frame and
    // everything buffered, and no reply goes out.
    Feed(script, link, {1, 7});
    EXPECT_TRUE(link.sent.empty());
    ASSERT_EQ(1u, link.journal.Violations().size());
    EXPECT_EQ("step 0: expected 01 02 03, got 01 07", link.journal.Violations()[0]);
}

TEST(ProgramModeResponderTest, AcceptsOnlyTheHandshake) {
    RecordingLink link;
    int called = 0;
    ProgramModeResponder side([&] { ++called; });
    // 04 00 alone does not call the callback. The next 00 00 completes the handshake 04 00 00 00.
    Feed(side, link, {0x04, 0x00});
    EXPECT_EQ(0, called);
    Feed(side, link, {0x00, 0x00});
    EXPECT_EQ(1, called);
    EXPECT_EQ(1, side.Handshakes());
    EXPECT_TRUE(link.journal.Violations().empty());
    EXPECT_EQ(std::vector<std::string>{"handshake accepted"}, link.journal.Notes());
    Feed(side, link, {0x04, 0x01});
    ASSERT_EQ(1u, link.journal.Violations().size());
    EXPECT_EQ("program mode takes only 04 00 00 00, got 04 01", link.journal.Violations()[0]);
    // The responder sends nothing, not even after a handshake it accepts.
    EXPECT_TRUE(link.sent.empty());
}

} // namespace
