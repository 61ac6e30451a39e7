// The flash loader's image download over a scripted link: the start request,
// the sector loop as the phone drives it, and the checks on its answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlashLoaderScript.h"
#include "ImageDownload.h"
#include "MessageSession.h"
#include "kestrant/LoaderOperations.h"
#include "kestrant/ReplyLink.h"
#include "vrdn/testing/TempDir.h"

namespace kestrant_test {
namespace {

using kestrant::testing::ReplyLink;

class ImageDownloadTest : public FlashLoaderLinkTest {
protected:
    // Runs a buffer download of data to address against the phone's replies.
    int SendBuffer(ReplyLink &link, const std::string &data, uint64_t address, uint32_t largest = 0) {
        kestrant::MessageSession session(link, callbacks_);
        return kestrant::ImageDownload(session, largest)
            .SendBuffer(reinterpret_cast<const unsigned char *>(data.data()), address, data.size(),
                        kestrant::kKindRaw);
    }
};

// The phone asks for 6 bytes, then for 4 while reporting in word2 the sum of the sector just sent,
// and finishes with the last sector's sum in word1. Sum8("012345") is 303 mod 256 = 0x2F, and
// Sum8("6789") is 222 = 0xDE.
TEST_F(ImageDownloadTest, ABufferGoesOutSectorBySectorAsThePhoneAsks) {
    const std::string data = "0123456789";
    ReplyLink link(Reply(kImageOk, 6) + Reply(kImageOk, 4, Sum8("012345")) + Reply(kFinished, Sum8("6789")));
    EXPECT_EQ(SendBuffer(link, data, 0x2000), 0);
    Written out(link.Written());
    // The start request carries three parameters: the address, the whole length of 10, and 0. The
    // id 0xF4 and flags 2 come with kKindRaw at an address below 4 GiB.
    const Written::Message start = out.Next(3);
    EXPECT_EQ(start.id, 0xF4);
    EXPECT_EQ(start.flags, 2);
    EXPECT_EQ(start.params, (std::vector<uint32_t>{0x2000, 10, 0}));
    // Each sector the phone asks for is preceded by an 8-byte acknowledgement with id 0xF0.
    EXPECT_EQ(out.Ack(), 0xF0);
    EXPECT_EQ(out.Take(6), "012345");
    EXPECT_EQ(out.Ack(), 0xF0);
    EXPECT_EQ(out.Take(4), "6789");
    // After kFinished the host closes with 0xF1. Left() being 0 proves nothing else was written.
    EXPECT_EQ(out.Ack(), 0xF1);
    EXPECT_EQ(out.Left(), 0u);
    // One progress report per sector, each holding that sector's byte count rather than a running
    // total.
    EXPECT_EQ(progress_, (std::vector<unsigned>{6, 4}));
}

// From 4 GiB on the address goes in 512-byte units under the 0xBB mark.
TEST_F(ImageDownloadTest, AddressesFromFourGibGoInTheSectorForm) {
    // 0x100000400 / 512 = 0x800002, the first parameter checked below, and the id takes 0xBB as
    // its high byte.
    ReplyLink link(Reply(kImageOk, 3) + Reply(kFinished, Sum8("abc")));
    EXPECT_EQ(SendBuffer(link, "abc", 0x100000400ull), 0);
    Written out(link.Written());
    const Written::Message start = out.Next(3);
    EXPECT_EQ(start.id, 0xBBF4);
    EXPECT_EQ(start.params, (std::vector<uint32_t>{0x800002, 3, 0}));
}

// replies is the phone's whole byte stream for the case, and result is the value SendBuffer is
// expected to return.
struct AnswerCase {
    const char *name;
    std::string replies;
    int result;
};

class PhoneAnswers : public ImageDownloadTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PhoneAnswers, EndTheTransfer) {
    ReplyLink link(GetParam().replies);
    // These cases pass largest = 8, so the request for 9 bytes is refused. The logger's lines are
    // printed only when the result differs.
    EXPECT_EQ(SendBuffer(link, "abcd", 0x1000, 8), GetParam().result) << logger_.Dump();
}

// Expected results are 0 for a finished transfer, 11 when a reported sum differs, 4 for a sector
// of 0 or above 8 bytes and for kAddrWrong or kTooLarge, and 3 when the script runs out. In
// SkipMarker the later sums 7 and 9 are wrong yet accepted.
INSTANTIATE_TEST_SUITE_P(
    FlashLoader, PhoneAnswers,
    ::testing::Values(
        AnswerCase{"Done", Reply(kImageOk, 4) + Reply(kFinished, Sum8("abcd")), 0},
        AnswerCase{"OtherSumAtTheEnd", Reply(kImageOk, 4) + Reply(kFinished, Sum8("abcd") + 1), 11},
        AnswerCase{"OtherSumAtTheNextRequest", Reply(kImageOk, 2) + Reply(kImageOk, 2, 7), 11},
        // The marker in the first request turns every comparison off.
        AnswerCase{"SkipMarker", Reply(kImageOk, 2, 0x76540001) + Reply(kImageOk, 2, 7) + Reply(kFinished, 9),
                   0},
        AnswerCase{"SectorBeyondTheLargest", Reply(kImageOk, 9), 4},
        AnswerCase{"EmptySector", Reply(kImageOk, 0), 4}, AnswerCase{"AddressWrong", Reply(kAddrWrong), 4},
        AnswerCase{"TooLarge", Reply(kTooLarge), 4},
        AnswerCase{"OtherCodesArePassedOver",
                   Reply(0x28) + Reply(kImageOk, 4) + Reply(kFinished, Sum8("abcd")), 0},
        AnswerCase{"Silent", "", 3}, AnswerCase{"SilentAfterTheSector", Reply(kImageOk, 4), 3}),
    [](const auto &info) { return info.param.name; });

// With the marker in the first request, the acknowledgement right after the start request is 0xF5
// instead of 0xF0.
TEST_F(ImageDownloadTest, TheSkipMarkerIsAcknowledgedWithFinishedAckMore) {
    ReplyLink link(Reply(kImageOk, 4, 0x76540001) + Reply(kFinished, 0));
    EXPECT_EQ(SendBuffer(link, "abcd", 0x1000), 0);
    Written out(link.Written());
    out.Next(3);
    EXPECT_EQ(out.Ack(), 0xF5);
}

// kKindZeros sends 5 zero bytes without any buffer. kKindRaw with a null buffer returns 8 before
// writing anything.
TEST_F(ImageDownloadTest, ZerosNeedNoBufferAndAMissingBufferIsRefused) {
    ReplyLink link(Reply(kImageOk, 5) + Reply(kFinished, 0));
    kestrant::MessageSession session(link, callbacks_);
    kestrant::ImageDownload download(session, 0);
    EXPECT_EQ(download.SendBuffer(nullptr, 0x40, 5, kestrant::kKindZeros), 0);
    Written out(link.Written());
    EXPECT_EQ(out.Next(3).params, (std::vector<uint32_t>{0x40, 5, 0}));
    out.Ack();
    EXPECT_EQ(out.Take(5), std::string(5, '\0'));
    // The write count is kept so the refused call can be shown to add no write.
    const size_t writes = link.Writes();
    EXPECT_EQ(download.SendBuffer(nullptr, 0x40, 5, kestrant::kKindRaw), 8);
    EXPECT_EQ(link.Writes(), writes);
}

// kKindRaw8 gives flags 8 where kKindRaw gave 2. The size argument 1 is passed over for the file's
// 9 bytes.
TEST_F(ImageDownloadTest, AFileIsSentWholeAndItsKindDecidesTheFlags) {
    vrdn::testing::TempDir dir;
    const std::string path = dir.WriteFile("image.bin", "raw bytes").string();
    ReplyLink link(Reply(kImageOk, 9) + Reply(kFinished, Sum8("raw bytes")));
    kestrant::MessageSession session(link, callbacks_);
    EXPECT_EQ(kestrant::ImageDownload(session, 0).SendFile(path.c_str(), kestrant::kKindRaw8, 0x3000, 1), 0);
    Written out(link.Written());
    const Written::Message start = out.Next(3);
    EXPECT_EQ(start.flags, 8);
    EXPECT_EQ(start.params, (std::vector<uint32_t>{0x3000, 9, 0})) << "the file's length, not the size given";
    out.Ack();
    EXPECT_EQ(out.Take(9), "raw bytes");
}

// Each failing case is refused before the link is used: 5 for a file that cannot be opened, and 6
// for the kinds kKindZeros and kKindWinMobile. The write count of 0 proves it.
TEST_F(ImageDownloadTest, FilesThatCannotBeSentSendNothing) {
    vrdn::testing::TempDir dir;
    const std::string path = dir.WriteFile("image.bin", "raw bytes").string();
    const std::string missing = (dir / "none.bin").string();
    // Braces, because ReplyLink link(std::string()) would declare a function rather than a link
    // with an empty script.
    ReplyLink link{std::string()};
    kestrant::MessageSession session(link, callbacks_);
    kestrant::ImageDownload download(session, 0);
    EXPECT_EQ(download.SendFile(missing.c_str(), kestrant::kKindRaw, 0, 0), 5);
    // Level 4, with the "[Port3]Kestrant->" prefix that the fixture's ProtocolLog puts on each
    // line.
    EXPECT_TRUE(logger_.Has(4, "[Port3]Kestrant->Failed to open file " + missing + " for read."));
    EXPECT_EQ(download.SendFile(path.c_str(), kestrant::kKindZeros, 0, 0), 6);
    EXPECT_EQ(download.SendFile(path.c_str(), kestrant::kKindWinMobile, 0, 0), 6);
    EXPECT_EQ(link.Writes(), 0u);
}

} // namespace
} // namespace kestrant_test
