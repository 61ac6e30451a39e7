// Fastboot's commands over a scripted link: what goes out, byte for byte, and
// how each answer of the phone ends the command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FastbootProtocol.h"
#include "kestrant/ReplyLink.h"
#include "vrdn/testing/RecordingLogger.h"
#include "vrdn/testing/TempDir.h"

namespace {

using kestrant::FastbootProtocol;
using kestrant::testing::ReplyLink;

class FastbootProtocolTest : public ::testing::Test {
protected:
    FastbootProtocolTest() {
        callbacks_.log = kestrant::ProtocolLog(&logger_, "FlashFastboot", 3, "FlashFastBoot");
        // Each progress report is kept separately, so the tests can check the size of every piece.
        callbacks_.progress = [this](unsigned bytes) { progress_.push_back(bytes); };
    }
    bool Logged(int severity, const std::string &text) const {
        return logger_.Has(severity, "[Port3]FlashFastBoot->" + text);
    }

    vrdn::testing::RecordingLogger logger_;
    kestrant::ProtocolCallbacks callbacks_;
    std::vector<unsigned> progress_;
    vrdn::testing::TempDir dir_;
};

struct CommandCase {
    const char *name;
    std::string replies;
    // FailWritesAfter takes this count; with 0 the very first write fails and Written() stays
    // empty.
    size_t goodWrites; // writes before the link breaks
    int result;
    const char *logged; // an ERROR line, or null
};

class CommandAnswers : public FastbootProtocolTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandAnswers, EndTheCommand) {
    const CommandCase &c = GetParam();
    ReplyLink link(c.replies);
    link.FailWritesAfter(c.goodWrites);
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Command("reboot"), c.result);
    // The command goes out as bare text, with no terminator or length.
    EXPECT_EQ(link.Written(), c.goodWrites > 0 ? "reboot" : "");
    if (c.logged)
        EXPECT_TRUE(Logged(4, c.logged)) << logger_.Dump();
    else
        EXPECT_TRUE(logger_.Lines().empty()) << logger_.Dump();
    EXPECT_TRUE(progress_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fastboot, CommandAnswers,
    ::testing::Values(CommandCase{"Okay", "OKAY", 1, 0, nullptr},
                      CommandCase{"OkayFollowedByText", "OKAYdone", 1, 0, nullptr},
                      CommandCase{"Fail", "FAIL", 1, 4, nullptr},
                      CommandCase{"LowerCase", "okay", 1, 4, nullptr},
                      CommandCase{"ShortAnswer", "OKA", 1, 3, "USBDirCmd:Failed to ReadBuffer."},
                      CommandCase{"Silent", "", 1, 3, "USBDirCmd:Failed to ReadBuffer."},
                      CommandCase{"BrokenLine", "OKAY", 0, 2, "USBDirCmd:Failed to WriteBuffer."}),
    [](const auto &info) { return info.param.name; });

TEST_F(FastbootProtocolTest, OemAndFlashAreTextCommands) {
    ReplyLink link(std::string("OKAYOKAY"));
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Oem("wipe"), 0);
    EXPECT_EQ(protocol.Flash("boot"), 0);
    // "oem " is put before the argument and "flash:" before the partition name. Both commands go
    // out back to back with no separator.
    EXPECT_EQ(link.Written(), "oem wipeflash:boot");
    EXPECT_EQ(protocol.Command(nullptr), 4);
    EXPECT_EQ(protocol.Oem(nullptr), 4);
    // A null argument is refused with 4 before anything is written, so only the two earlier writes
    // appear.
    EXPECT_EQ(link.Writes(), 2u);
}

TEST_F(FastbootProtocolTest, AFlashFailureNamesTheDownloadStep) {
    ReplyLink link{std::string()};
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Flash("boot"), 3);
    // Flash logs its failures under the DownloadCmd step, not USBDirCmd.
    EXPECT_TRUE(Logged(4, "DownloadCmd:Failed to ReadBuffer.")) << logger_.Dump();
}

// "flash:" and a name of 93 characters fill the 99 the phone takes; a longer
// name is refused before anything is sent, never cut.
TEST_F(FastbootProtocolTest, PartitionNamesUpToNinetyThreeCharacters) {
    const std::string longest(93, 'p');
    ReplyLink link(std::string("OKAY"));
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Flash(longest.c_str()), 0);
    EXPECT_EQ(link.Written(), "flash:" + longest);
    const std::string tooLong(94, 'p');
    // A name of 94 characters is refused outright with 4, never cut.
    EXPECT_EQ(protocol.Flash(tooLong.c_str()), 4);
    EXPECT_EQ(protocol.Flash(nullptr), 4);
    EXPECT_EQ(link.Writes(), 1u);
    EXPECT_TRUE(Logged(4, "DownloadCmd:Partition name too long.")) << logger_.Dump();
}

TEST_F(FastbootProtocolTest, ABufferGoesOutAfterTheDataAnswerAndIsConfirmedWithItsSize) {
    const std::string data = "0123456789";
    // The size goes out as eight lower-case hex digits, 10 being 0000000a. The phone's DATA answer
    // must repeat it, and OKAY carries it back once the data is in.
    ReplyLink link(std::string("DATA0000000aOKAY0000000a"));
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Download(reinterpret_cast<const unsigned char *>(data.data()), data.size()), 0);
    EXPECT_EQ(link.Written(), "download:0000000a" + data);
    EXPECT_EQ(progress_, std::vector<unsigned>{10});
    EXPECT_EQ(link.Left(), 0u);
}

struct DownloadCase {
    const char *name;
    std::string replies;
    int result;
    bool dataSent;
};

class BufferDownloadAnswers : public FastbootProtocolTest,
                              public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(BufferDownloadAnswers, DecideTheResult) {
    const DownloadCase &c = GetParam();
    const unsigned char data[15] = {1, 2, 3};
    ReplyLink link(c.replies);
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Download(data, sizeof data), c.result);
    // The 17 bytes are "download:" plus eight digits. The 15 data bytes follow only when the DATA
    // answer repeats the size exactly.
    EXPECT_EQ(link.Written().size(), c.dataSent ? 17u + 15u : 17u);
    EXPECT_EQ(link.Written().substr(0, 17), "download:0000000f");
}

INSTANTIATE_TEST_SUITE_P(
    Fastboot, BufferDownloadAnswers,
    ::testing::Values(DownloadCase{"Accepted", "DATA0000000fOKAY0000000f", 0, true},
                      DownloadCase{"UpperCaseSize", "DATA0000000FOKAY0000000f", 4, false},
                      DownloadCase{"OtherSize", "DATA00000010OKAY0000000f", 4, false},
                      DownloadCase{"Refused", "FAILtoo large", 4, false},
                      DownloadCase{"ConfirmedWithOtherSize", "DATA0000000fOKAY00000010", 4, true},
                      DownloadCase{"ConfirmedWithoutSize", "DATA0000000fOKAY", 3, true},
                      DownloadCase{"Silent", "", 3, false}),
    [](const auto &info) { return info.param.name; });

TEST_F(FastbootProtocolTest, ABufferThatIsNotThereIsRefused) {
    ReplyLink link{std::string()};
    FastbootProtocol protocol(link, callbacks_);
    // A null buffer is refused with 4 before the download command is written.
    EXPECT_EQ(protocol.Download(nullptr, 5), 4);
    EXPECT_TRUE(Logged(4, "DownloadCmd:Invalid buffer.")) << logger_.Dump();
    EXPECT_EQ(link.Writes(), 0u);
}

// A file goes out in pieces of 0x84000 bytes, each reported once written.
TEST_F(FastbootProtocolTest, AFileGoesOutInPiecesWithProgressEach) {
    std::string image(0x84000 + 5, '\0');
    for (size_t at = 0; at < image.size(); ++at)
        image[at] = static_cast<char>(at * 13 + (at >> 11));
    const std::string path = dir_.WriteFile("boot.img", image).string();
    ReplyLink link(std::string("DATA00084005OKAY"));
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Download(path.c_str()), 0);
    EXPECT_EQ(link.Written(), "download:00084005" + image);
    EXPECT_EQ(progress_, (std::vector<unsigned>{0x84000, 5}));
    // Three writes: the command, a piece of 0x84000 bytes and a piece of 5 bytes.
    EXPECT_EQ(link.Writes(), 3u);
}

TEST_F(FastbootProtocolTest, AnEmptyFileIsAnnouncedAndConfirmed) {
    const std::string path = dir_.WriteFile("empty.img", "").string();
    ReplyLink link(std::string("DATA00000000OKAY"));
    FastbootProtocol protocol(link, callbacks_);
    EXPECT_EQ(protocol.Download(path.c_str()), 0);
    // An empty file still gets the download command with size 00000000, but no data write and no
    // progress report.
    EXPECT_EQ(link.Written(), "download:00000000");
    EXPECT_TRUE(progress_.empty());
}

TEST_F(FastbootProtocolTest, FileFailures) {
    const std::string missing = (dir_.Path() / "none.img").string();
    ReplyLink link(std::string("DATA00000003"));
    FastbootProtocol protocol(link, callbacks_);
    // The file cannot be opened, so the result is 5 before the link is written.
    EXPECT_EQ(protocol.Download(missing.c_str()), 5);
    EXPECT_TRUE(Logged(4, "DownloadCmd:Failed to open file " + missing + " for read.")) << logger_.Dump();
    EXPECT_EQ(link.Writes(), 0u);

    // The data cannot be written: the answer to the download is never read.
    const std::string path = dir_.WriteFile("boot.img", "abc").string();
    // The same link is reused, and its DATA00000003 reply is still unread. Only the command write
    // succeeds, so the file's data is never sent and the result is 2.
    link.FailWritesAfter(1);
    EXPECT_EQ(protocol.Download(path.c_str()), 2);
    EXPECT_TRUE(Logged(4, "DownloadCmd:Failed to SendSector.")) << logger_.Dump();
    EXPECT_EQ(link.Written(), "download:00000003");
    EXPECT_TRUE(progress_.empty());
}

} // namespace
