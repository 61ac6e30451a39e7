// The boot ROM's version-2 download over a scripted link: one command word,
// address and size, the whole image and its 32-bit sum, all little-endian.

#include <gtest/gtest.h>

#include <string>

#include "ProtocolCallbacks.h"
#include "kestrant/BootRomProtocol.h"
#include "kestrant/ReplyLink.h"
#include "vrdn/testing/RecordingLogger.h"
#include "vrdn/testing/TempDir.h"

namespace {

using kestrant::testing::ReplyLink;

// Least significant byte first, so 0x105 becomes 05 01 00 00.
std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int b = 0; b < 4; ++b)
        bytes[static_cast<size_t>(b)] = static_cast<char>((value >> (8 * b)) & 0xFF);
    return bytes;
}

class BootRomProtocolTest : public ::testing::Test {
protected:
    BootRomProtocolTest() {
        callbacks_.log = kestrant::ProtocolLog(&logger_, "BootROM", 5, "ROM");
        callbacks_.progress = [this](unsigned bytes) { progress_ += bytes; };
        // The image holds four bytes, 01 02 03 FF, whose 32-bit sum is 0x105.
        image_ = dir_.WriteFile("preloader.bin", "\x01\x02\x03\xFF").string();
    }
    int Download(ReplyLink &link, uint32_t flags) {
        BootRomProtocol protocol(link, callbacks_, 5, nullptr);
        // Every download goes to 0x40000000, so the expected header always carries that address
        // and size 4.
        return protocol.FlashPreloaderImageV2(image_, 0x40000000, flags);
    }

    vrdn::testing::RecordingLogger logger_;
    kestrant::ProtocolCallbacks callbacks_;
    unsigned progress_ = 0;
    vrdn::testing::TempDir dir_;
    std::string image_;
};

TEST_F(BootRomProtocolTest, CommandHeaderImageAndSum) {
    // Two reply words. The second, 0x1234, is the one logged as the last read command.
    ReplyLink link(Le32(0) + Le32(0x1234));
    EXPECT_EQ(Download(link, 0x2), 0) << logger_.Dump();
    EXPECT_EQ(link.Written(),
              Le32(0x5A000002) + Le32(0x40000000) + Le32(4) + "\x01\x02\x03\xFF" + Le32(0x105));
    EXPECT_EQ(progress_, 4u);
    EXPECT_TRUE(logger_.Has(2, "[Port5]ROM->FlashPreloaderImage:last read cmd 0x1234")) << logger_.Dump();
}

TEST_F(BootRomProtocolTest, NoSumWhenTheFlagsSaySoAndAPendingReplyIsReadFirst) {
    ReplyLink link(Le32(7) + Le32(0) + Le32(0));
    // With these flags no sum follows the image. A reply word already waiting, 7, is read before
    // the two answers, and Left() == 0 shows all three words were consumed.
    EXPECT_EQ(Download(link, 0x1000001), 0);
    EXPECT_EQ(link.Written(), Le32(0x5A000001) + Le32(0x40000000) + Le32(4) + "\x01\x02\x03\xFF");
    EXPECT_EQ(link.Left(), 0u);
}

TEST_F(BootRomProtocolTest, ASilentPhoneOrABrokenLineEndsTheDownload) {
    ReplyLink silent{std::string()};
    // With no answer to the header, the result is 3 and no image byte is written.
    EXPECT_EQ(Download(silent, 0), 3);
    EXPECT_EQ(silent.Written(), Le32(0x5A000000) + Le32(0x40000000) + Le32(4)) << "no data before the answer";

    ReplyLink broken(Le32(0) + Le32(0));
    // Only the first two writes succeed, so the download fails with 2 before any progress is
    // reported.
    broken.FailWritesAfter(2);
    EXPECT_EQ(Download(broken, 0), 2);
    EXPECT_EQ(progress_, 0u);
}

} // namespace
