// The flash loader's erase and read-back over a scripted link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EraseReadBack.h"
#include "FlashLoaderScript.h"
#include "ImageDownload.h"
#include "MessageSession.h"
#include "kestrant/ReplyLink.h"
#include "vrdn/testing/TempDir.h"

namespace kestrant_test {
namespace {

using kestrant::testing::ReplyLink;

class EraseReadBackTest : public FlashLoaderLinkTest {
protected:
    // The operation over link with an erase unit of 0x100 and read-back
    // chunks of 4 bytes.
    template <typename Operation> int Run(ReplyLink &link, Operation operation) {
        // A fresh session and helpers per call. The zero-filling download is given to
        // EraseReadBack so it can write zeros where a whole unit does not fit.
        kestrant::MessageSession session(link, callbacks_);
        kestrant::ImageDownload zeros(session, 0);
        kestrant::EraseReadBack erase(session, zeros, 0x100, 4);
        return operation(erase);
    }

    vrdn::testing::TempDir dir_;
};

// Whole units are erased by the phone; the bytes before and after them are
// overwritten with zeros.
TEST_F(EraseReadBackTest, ARangeIsErasedInWholeUnitsAndZerosAtItsEnds) {
    // One successful zero download: the phone accepts 0x80 bytes, then reports finished.
    const std::string zeros = Reply(kImageOk, 0x80) + Reply(kFinished, 0);
    ReplyLink link(Reply(0x27) + ShortReply(kCleanDone) + zeros + zeros);
    // With units of 0x100, the only whole unit inside 0x80..0x27F is 0x100..0x1FF, which the phone
    // erases. The 0x80 bytes before it (0x80..0xFF) and after it (0x200..0x27F) are written as
    // zeros.
    EXPECT_EQ(Run(link, [](kestrant::EraseReadBack &erase) { return erase.CleanRange(0x80, 0x27F); }), 0)
        << logger_.Dump();
    Written out(link.Written());
    const Written::Message clean = out.Next(2);
    EXPECT_EQ(clean.id, 0x3A);
    EXPECT_EQ(clean.params, (std::vector<uint32_t>{0x100, 0x1FF}));
    // Each end is one start message of address, 0x80 and 0, acknowledged with 0xF0, followed by
    // 0x80 zero bytes and 0xF1.
    for (uint32_t address : {0x80u, 0x200u}) {
        EXPECT_EQ(out.Next(3).params, (std::vector<uint32_t>{address, 0x80, 0})) << address;
        EXPECT_EQ(out.Ack(), 0xF0);
        EXPECT_EQ(out.Take(0x80), std::string(0x80, '\0'));
        EXPECT_EQ(out.Ack(), 0xF1);
    }
    EXPECT_EQ(out.Left(), 0u);
}

TEST_F(EraseReadBackTest, ARangeWithinOneUnitIsOnlyZeroed) {
    ReplyLink link(Reply(kImageOk, 0x10) + Reply(kFinished, 0));
    // 0x110..0x11F lies inside the unit 0x100..0x1FF. No erase message is sent, only a zero
    // download of 0x10 bytes.
    EXPECT_EQ(Run(link, [](kestrant::EraseReadBack &erase) { return erase.CleanRange(0x110, 0x11F); }), 0);
    Written out(link.Written());
    const Written::Message start = out.Next(3);
    EXPECT_EQ(start.id, 0xF4);
    EXPECT_EQ(start.params, (std::vector<uint32_t>{0x110, 0x10, 0}));
}

TEST_F(EraseReadBackTest, ASilentPhoneEndsTheErase) {
    ReplyLink link(ShortReply(0x27));
    // The reply is cut short, so the erase fails with 3 and logs the read failure.
    EXPECT_EQ(Run(link, [](kestrant::EraseReadBack &erase) { return erase.CleanUnits(0, 0xFF); }), 3);
    EXPECT_TRUE(logger_.Has(1, "[Port3]Kestrant->Error: ReadBuffer failed.")) << logger_.Dump();
}

TEST_F(EraseReadBackTest, AReadBackComesInChunksTheHostAsksFor) {
    ReplyLink link(Reply(kImageOk, 4) + "abcd" + Reply(kFinished) + Reply(kImageOk, 2) + "ef" +
                   Reply(kFinished));
    unsigned char buffer[6] = {};
    // With chunks of 4, six bytes at 0x1000 take two requests: 4 bytes at 0x1000, then 2 at
    // 0x1004. The host sends 0xF0 and 0xF1 around each piece.
    EXPECT_EQ(Run(link, [&](kestrant::EraseReadBack &erase) { return erase.ReadBack(buffer, 0x1000, 6); }),
              0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 6), "abcdef");
    Written out(link.Written());
    const Written::Message first = out.Next(3);
    EXPECT_EQ(first.id, 0x5B);
    EXPECT_EQ(first.params, (std::vector<uint32_t>{0x1000, 4, 0}));
    EXPECT_EQ(out.Ack(), 0xF0);
    EXPECT_EQ(out.Ack(), 0xF1);
    EXPECT_EQ(out.Next(3).params, (std::vector<uint32_t>{0x1004, 2, 0}));
}

struct ReadBackCase {
    const char *name;
    std::string replies;
    int result;
};

class ReadBackAnswers : public EraseReadBackTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(ReadBackAnswers, EndTheReadBack) {
    ReplyLink link(GetParam().replies);
    unsigned char buffer[4] = {};
    EXPECT_EQ(Run(link, [&](kestrant::EraseReadBack &erase) { return erase.ReadBack(buffer, 0, 4); }),
              GetParam().result);
}

// The phone offering 5 bytes for a piece of 4, or a wrong address, gives 4. A short piece, cut
// data or silence gives 3.
INSTANTIATE_TEST_SUITE_P(FlashLoader, ReadBackAnswers,
                         ::testing::Values(ReadBackCase{"MoreThanThePieceHolds", Reply(kImageOk, 5), 4},
                                           ReadBackCase{"FinishedEarly",
                                                        Reply(kImageOk, 2) + "ab" + Reply(kFinished), 3},
                                           ReadBackCase{"AddressWrong", Reply(kAddrWrong), 4},
                                           ReadBackCase{"DataMissing", Reply(kImageOk, 4) + "ab", 3},
                                           ReadBackCase{"Silent", "", 3}),
                         [](const auto &info) { return info.param.name; });

TEST_F(EraseReadBackTest, AReadBackToAFileTellsABlankOne) {
    const std::string path = (dir_ / "back.bin").string();
    // The read bytes are stored even though the call returns 9552.
    ReplyLink link(Reply(kImageOk, 4) + std::string("\xFF\x00\xFF\x00", 4) + Reply(kFinished));
    EXPECT_EQ(
        Run(link,
            [&](kestrant::EraseReadBack &erase) { return erase.ReadBackToFile(path.c_str(), 0, 4, {}); }),
        9552);
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(path), std::string("\xFF\x00\xFF\x00", 4));

    ReplyLink data(Reply(kImageOk, 4) + "data" + Reply(kFinished));
    EXPECT_EQ(
        Run(data,
            [&](kestrant::EraseReadBack &erase) { return erase.ReadBackToFile(path.c_str(), 0, 4, {}); }),
        0);
    // The second read is appended after the first, so the file grows to eight bytes rather than
    // being replaced.
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(path), std::string("\xFF\x00\xFF\x00", 4) + "data");
}

TEST_F(EraseReadBackTest, AFileThatCannotBeOpenedIsReportedBeforeAnythingIsSent) {
    // The directory does not exist, so the file cannot be opened.
    const std::string path = (dir_ / "missing" / "back.bin").string();
    ReplyLink link{std::string()};
    bool told = false;
    EXPECT_EQ(Run(link,
                  [&](kestrant::EraseReadBack &erase) {
                      return erase.ReadBackToFile(path.c_str(), 0, 4, [&] { told = true; });
                  }),
              5);
    // The callback passed in is called on the open failure, the result is 5, and the link is never
    // written.
    EXPECT_TRUE(told);
    EXPECT_EQ(link.Writes(), 0u);
}

} // namespace
} // namespace kestrant_test
