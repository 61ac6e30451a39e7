// Image downloads over the serial protocol against the simulated boot stage:
// the phone accepts every byte, and its refusals give the listed results.

#include <chrono>

#include "SerialFixture.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"

namespace {

using sorvind_test::Bytes;
using sorvind_test::Pattern;
using vrdn::phonesim::BootRomV1Phone;
using Clock = std::chrono::steady_clock;

// Takes every helper from SerialTest unchanged; each test boots its own phone on COM5.
class SerialDownloadTest : public sorvind_test::SerialTest {};

// Callback state shared across the file; a test sets it before the download that uses
// CancelOnBlock.
int cancelAfter = -1;
void CancelOnBlock(int value) {
    // Only progress calls with value 1 count down. Cancel is requested on the call that brings the
    // counter to zero, so with 2 it fires on the second such call.
    if (value == 1 && --cancelAfter == 0) {
        sorvind::RequestDownloadCancel();
    }
}

TEST_F(SerialDownloadTest, ImageArrivesWholeInTheBlocksThePhoneAsks) {
    BootRomV1Phone::Behaviour behaviour;
    // The phone asks for blocks of 0x400, 3 and 0x2000 bytes, which is 9219 bytes, and then for
    // 0x1000-byte blocks. The 3-byte block checks that an odd, unaligned size is sent as asked.
    behaviour.sectorSizes = {0x400, 3, 0x2000};
    behaviour.defaultSectorSize = 0x1000;
    auto &phone = Boot(behaviour);
    const Bytes image = Pattern(20000);
    // TOOL_DownloadImage accepts speed code 0x8D, which DownloadImageSync and
    // DownloadImageBuffered refuse with 209 further down.
    ComPortRecord record = Record("COM5", 0x8D);
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("a.bin", image).c_str(), &record, 0x00400000, nullptr),
              0);
    EXPECT_EQ(phone.Memory()->ImageAt(0x00400000), image);
    EXPECT_TRUE(Violations().empty());
    // The port is closed again after a successful download.
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
}

TEST_F(SerialDownloadTest, OutOfSyncAnswersAreRetriedASecondApart) {
    BootRomV1Phone::Behaviour behaviour;
    // The phone answers "not ready" three times before it accepts the start.
    behaviour.notReadyAnswers = 3;
    auto &phone = Boot(behaviour);
    ComPortRecord record = Record("COM5");
    const auto start = Clock::now();
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("a.bin", Pattern(100)).c_str(), &record, 0x10, nullptr),
              0);
    // Three retries one second apart take at least three seconds. The fixture's divisor does not
    // shorten this pause, and 2900 ms leaves room for clock slack.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2900));
    const Bytes bytes = line_->Record().Bytes();
    // The first start plus three retries gives four 0x5A bytes before anything else.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x5A, 0x5A, 0x5A, 0x5A}));
    // The retries still leave a single image in the phone's memory.
    EXPECT_EQ(phone.Memory()->Count(), 1u);
}

TEST_F(SerialDownloadTest, ByteSwapReversesWholeWordsAndSumsTheSwappedBytes) {
    auto &phone = Boot();
    // Settings() is shared by the library; the flag stays set for the download below.
    sorvind::Settings().byteSwap = 1;
    ComPortRecord record = Record("COM5");
    const std::string path = WriteFile("a.bin", Bytes{0x11, 0x22, 0x33, 0x44, 0x55});
    ASSERT_EQ(Printing([&] { return sorvind::TOOL_DownloadImage(path.c_str(), &record, 0, nullptr); }), 0);
    // The whole word 11 22 33 44 is reversed, and the fifth byte has no full word, so it goes out
    // unchanged.
    EXPECT_EQ(phone.Memory()->ImageAt(0), (Bytes{0x44, 0x33, 0x22, 0x11, 0x55}));
    EXPECT_EQ(printed_, "Do byte swapping (size: 5)\n");
    // The phone checks the sum against the bytes it received, so a sum taken over the unswapped
    // bytes would show up as a violation.
    EXPECT_TRUE(Violations().empty()) << "the phone checked the sum of the swapped bytes";
}

TEST_F(SerialDownloadTest, ResentBlockRepeatsTheSameBytes) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.defaultSectorSize = 0x400;
    // With 0x400-byte blocks, the 3000-byte image goes in blocks of 0x400, 0x400 and 952 bytes.
    // The phone refuses the second block once.
    behaviour.refuseSector = 1;
    auto &phone = Boot(behaviour);
    const Bytes image = Pattern(3000);
    ComPortRecord record = Record("COM5");
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("a.bin", image).c_str(), &record, 0, nullptr), 0);
    // A match here shows that the resend repeated block 1 and did not move on to the next part of
    // the file.
    EXPECT_EQ(phone.Memory()->ImageAt(0), image);
    EXPECT_TRUE(Violations().empty());
}

TEST_F(SerialDownloadTest, RefusalsAndFailuresGiveTheirResults) {
    // The first two rows change only the phone's answer to the address, and both end with 213. The
    // last two let the address pass with 0x26 and refuse block 0: 0x28 gives 211 and an unexpected
    // 0x77 gives 205.
    const struct {
        uint8_t addressAnswer;
        int refuseSector;
        uint8_t refuseByte;
        int result;
    } cases[] = {
        {0x2B, -1, 0x2A, 213},
        {0x2C, -1, 0x2A, 213},
        {0x26, 0, 0x28, 211},
        {0x26, 0, 0x77, 205},
    };
    for (const auto &c : cases) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.addressAnswer = c.addressAnswer;
        behaviour.refuseSector = c.refuseSector;
        behaviour.refuseByte = c.refuseByte;
        // Booting a new phone on each pass gives every row a fresh line and memory.
        Boot(behaviour);
        ComPortRecord record = Record("COM5");
        const std::string path = WriteFile("a.bin", Pattern(100));
        EXPECT_EQ(Printing([&] { return sorvind::TOOL_DownloadImage(path.c_str(), &record, 0, nullptr); }),
                  c.result);
        // Every failure, whatever its cause, prints the same closing message and leaves the port
        // closed.
        EXPECT_EQ(printed_, "Image download error: Closing ComPort\n");
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
}

TEST_F(SerialDownloadTest, BlockBeyondTheFileFailsAfterTheMissingByte) {
    BootRomV1Phone::Behaviour behaviour;
    // The phone asks for 0x80 bytes first, but the file holds only 0x40.
    behaviour.announcedFirstSector = 0x80;
    Boot(behaviour);
    ComPortRecord record = Record("COM5");
    const std::string path = WriteFile("a.bin", Pattern(0x40));
    EXPECT_EQ(Printing([&] { return sorvind::TOOL_DownloadImage(path.c_str(), &record, 0, nullptr); }), 205);
    // The read of the file stops after 64 bytes, and the message reports that count before the
    // usual closing text.
    EXPECT_EQ(printed_, "\nERROR, fread failed(i = 64).Image download error: Closing ComPort\n");
}

// The buffered variant's limit is checked one byte past 0x20000, in the same way as the
// 0x84000-byte limit of the other variant.
TEST_F(SerialDownloadTest, BlockBeyondTheBufferIsRefusedBeforeAnyRead) {
    // 0x84001 bytes would overrun the 540,672-byte block buffer.
    const struct {
        uint32_t announced;
        int (*download)(const char *, ComPortRecord *, uint32_t, TOOL_ProgressCb);
    } cases[] = {{0x84001, sorvind::TOOL_DownloadImage}, {0x20001, sorvind::DownloadImageBuffered}};
    for (const auto &c : cases) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.announcedFirstSector = c.announced;
        Boot(behaviour);
        ComPortRecord record = Record("COM5");
        // The file is larger than either request, so a read could not fail here; the 205 comes
        // from the size check.
        const std::string path = WriteFile("big.bin", Pattern(0x90000));
        EXPECT_EQ(Printing([&] { return c.download(path.c_str(), &record, 0, nullptr); }), 205);
        // No fread message shows that the refusal happens before the file is touched.
        EXPECT_EQ(printed_.find("fread"), std::string::npos) << printed_;
        // 1 start byte + 4 address bytes + 4 length bytes + 1 answer byte = 10.
        EXPECT_EQ(line_->Record().Bytes().size(), 10u) << "0x5A, address, length, 0x2D and nothing more";
    }
}

// A refused speed code or a port that cannot be opened ends as every failed
// download does: with the variant's closing message and the port released.
TEST_F(SerialDownloadTest, SpeedCodesAndOpensAreCheckedBeforeTraffic) {
    using Download = int (*)(const char *, ComPortRecord *, uint32_t, TOOL_ProgressCb);
    // Each row pairs a download variant with a port and a speed code that it must refuse before
    // sending anything. Note the different closing message of DownloadImageSync and the silent
    // refusal of the buffered variant.
    const struct {
        const char *what;
        Download download;
        const char *port;
        uint8_t code;
        int result;
        const char *printed;
    } cases[] = {
        {"image, code without a rate", sorvind::TOOL_DownloadImage, "COM5", 0x8C, 209,
         "Image download error: Closing ComPort\n"},
        {"image, no such port", sorvind::TOOL_DownloadImage, "COM7", 0x88, 210,
         "Image download error: Closing ComPort\n"},
        {"sync, 3m refused", sorvind::DownloadImageSync, "COM5", 0x8D, 209,
         "DownloadImageSync error, close com port\n"},
        {"sync, no such port", sorvind::DownloadImageSync, "COM7", 0x8B, 210,
         "DownloadImageSync error, close com port\n"},
        {"once, code without a rate", sorvind::DownloadImageOnce, "COM5", 0x8C, 209,
         "Image download error: Closing ComPort\n"},
        {"wait-port, code without a rate", sorvind::DownloadImageWaitPort, "COM5", 0x8C, 209,
         "Image download error: Closing ComPort\n"},
        {"buffered, 3m refused", sorvind::DownloadImageBuffered, "COM5", 0x8D, 209, ""},
    };
    // One phone serves every row, because no row is meant to reach it.
    Boot();
    const std::string path = WriteFile("a.bin", Pattern(4));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only COM5 has a phone, so opening COM7 fails with 210.
        ComPortRecord record = Record(c.port, c.code);
        EXPECT_EQ(Printing([&] { return c.download(path.c_str(), &record, 0, nullptr); }), c.result);
        EXPECT_EQ(printed_, c.printed);
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
        // A refused or failed start leaves the record's speed code as it was.
        EXPECT_EQ(record.speedCode, c.code);
    }
    // A missing image file gives 201 before the port is opened, and the phone receives nothing.
    ComPortRecord missing = Record("COM5");
    EXPECT_EQ(Printing([&] {
                  return sorvind::TOOL_DownloadImage((dir_ / "none.bin").c_str(), &missing, 0, nullptr);
              }),
              201);
    EXPECT_FALSE(sorvind::IsComPortOpen(&missing));
    EXPECT_EQ(line_->BytesReceived(), 0u);
}

TEST_F(SerialDownloadTest, SilentPhoneEndsWith212) {
    Boot();
    // The phone receives but never answers, so the first read times out and gives 212.
    line_->SetSilent(true);
    ComPortRecord record = Record("COM5");
    EXPECT_EQ(Printing([&] {
                  return sorvind::TOOL_DownloadImage(WriteFile("a.bin", Pattern(4)).c_str(), &record, 0,
                                                     nullptr);
              }),
              212);
}

TEST_F(SerialDownloadTest, CancelEndsAfterTheAnswerWith220) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.defaultSectorSize = 0x100;
    Boot(behaviour);
    // The download stops at the second progress call with value 1, after that block's answer has
    // been read.
    cancelAfter = 2;
    ComPortRecord record = Record("COM5");
    const std::string path = WriteFile("a.bin", Pattern(0x1000));
    EXPECT_EQ(Printing([&] { return sorvind::TOOL_DownloadImage(path.c_str(), &record, 0, &CancelOnBlock); }),
              220);
    // At 0x100 bytes per block, the 0x1000-byte image would need 16 blocks. Fewer than 0x400 bytes
    // on the line shows that the download stopped after a few blocks.
    EXPECT_LT(line_->Record().Bytes().size(), 0x400u);
}

TEST_F(SerialDownloadTest, NextModeAcceptsItsBytesAndIsEchoedBeforeTheStart) {
    const struct {
        int mode;
        int result;
        bool announced;
    } cases[] = {{0x5A, 0, false}, {0x5B, 0, false}, {0x5C, 0, true}, {0x5D, 0, true}, {0x78, 0, true},
                 {0x79, 0, true},  {0xC9, 0, true},  {0xCA, 0, true}, {0xCB, 0, true}, {0xD0, 0, true}};
    for (const auto &c : cases) {
        // Each call overwrites the shared mode, so the last accepted value, 0xD0, stays in place
        // for the download below.
        EXPECT_EQ(sorvind::TOOL_SetNextMode(uint8_t(c.mode)), c.result);
        EXPECT_EQ(sorvind::Settings().modeEnabled, c.announced) << std::hex << c.mode;
    }
    // 0x77 is not in the accepted set.
    EXPECT_EQ(sorvind::TOOL_SetNextMode(0x77), 209);
    EXPECT_EQ(sorvind::Settings().modeByte, 0xD0) << "a refused mode keeps the earlier one";

    BootRomV1Phone::Behaviour behaviour;
    behaviour.modeByte = 0xD0;
    auto &phone = Boot(behaviour);
    ComPortRecord record = Record("COM5");
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("a.bin", Pattern(50)).c_str(), &record, 0, nullptr), 0);
    // The announced mode byte goes out first, before any start byte.
    EXPECT_EQ(line_->Record().Bytes().front(), 0xD0);
    EXPECT_EQ(phone.Memory()->Count(), 1u);
    EXPECT_TRUE(Violations().empty());
}

TEST_F(SerialDownloadTest, WrongModeEchoGives211) {
    sorvind::TOOL_SetNextMode(0x78);
    BootRomV1Phone::Behaviour behaviour;
    behaviour.modeByte = 0x78;
    // The phone echoes 0x79 instead of the mode 0x78 it received.
    behaviour.modeEcho = 0x79;
    Boot(behaviour);
    ComPortRecord record = Record("COM5");
    EXPECT_EQ(Printing([&] {
                  return sorvind::TOOL_DownloadImage(WriteFile("a.bin", Pattern(4)).c_str(), &record, 0,
                                                     nullptr);
              }),
              211);
    // Only the mode byte reached the line: the wrong echo stops the download before the start.
    EXPECT_EQ(line_->Record().Bytes(), Bytes{0x78}) << "no start after a wrong echo";
}

TEST_F(SerialDownloadTest, OnceSendsTheStartOnlyOnce) {
    BootRomV1Phone::Behaviour quiet;
    // This phone does not answer the start, so DownloadImageOnce has to go on without that answer.
    quiet.quietStart = true;
    auto &phone = Boot(quiet);
    ComPortRecord record = Record("COM5");
    const Bytes image = Pattern(700);
    ASSERT_EQ(sorvind::DownloadImageOnce(WriteFile("a.bin", image).c_str(), &record, 0x20, nullptr), 0);
    EXPECT_EQ(phone.Memory()->ImageAt(0x20), image);
    EXPECT_TRUE(Violations().empty());
}

TEST_F(SerialDownloadTest, OnceAgainstAPhoneThatAnswersStartOkSendsTheHeaderTwice) {
    Boot();
    ComPortRecord record = Record("COM5");
    Printing([&] {
        return sorvind::DownloadImageOnce(WriteFile("a.bin", Pattern(8)).c_str(), &record, 0x20, nullptr);
    });
    const Bytes bytes = line_->Record().Bytes();
    // A big-endian header, address 0x20 then length 8, unlike the little-endian header of the read
    // back.
    const Bytes header = {0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x08};
    ASSERT_GE(bytes.size(), 17u);
    EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 9), header);
    // After one start byte at index 0, the same 8-byte header shows up at indexes 1 to 8 and again
    // at 9 to 16.
    EXPECT_EQ(Bytes(bytes.begin() + 9, bytes.begin() + 17), header);
}

TEST_F(SerialDownloadTest, WaitPortSendsTheWaitByteBeforeEveryStart) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.waitByte = true;
    // One "not ready" answer forces a second start, so there are two starts, each preceded by the
    // wait byte.
    behaviour.notReadyAnswers = 1;
    auto &phone = Boot(behaviour);
    ComPortRecord record = Record("COM5");
    const Bytes image = Pattern(900);
    ASSERT_EQ(sorvind::DownloadImageWaitPort(WriteFile("a.bin", image).c_str(), &record, 0, nullptr), 0);
    EXPECT_EQ(phone.Memory()->ImageAt(0), image);
    const Bytes bytes = line_->Record().Bytes();
    // Wait byte, start, wait byte, start.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xCA, 0x5A, 0xCA, 0x5A}));
    EXPECT_TRUE(Violations().empty());
}

TEST_F(SerialDownloadTest, NoOpenTakesAddressAndLengthFromTheFileAndKeepsThePortOpen) {
    auto &phone = Boot();
    ComPortRecord record = Record("COM5");
    ASSERT_EQ(sorvind::TOOL_OpenComPort(&record), 0);
    const Bytes data = Pattern(300);
    // An 8-byte big-endian header at the front of the file: address 0x00123400, length 0x12C,
    // which is 300 bytes of data.
    Bytes file = {0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x2C};
    file.insert(file.end(), data.begin(), data.end());
    // With true as the last argument, the image lands at the address taken from the file, not at
    // 0x999.
    ASSERT_EQ(sorvind::DownloadImageNoOpen(WriteFile("a.bin", file).c_str(), &record, 0x999, nullptr, true),
              0);
    EXPECT_EQ(phone.Memory()->ImageAt(0x00123400), data);
    // The port was opened by the caller, and it stays open after the download.
    EXPECT_TRUE(sorvind::IsComPortOpen(&record));
    sorvind::TOOL_CloseComPort(&record);
}

TEST_F(SerialDownloadTest, PcCardModemKeepsThePortOpenBetweenDownloads) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.modem = true;
    auto &phone = Boot(behaviour);
    ComPortRecord record = Record("COM5");
    ASSERT_EQ(sorvind::TOOL_SetPcCardToDownloadMode(&record), 0);
    EXPECT_TRUE(sorvind::IsComPortOpen(&record));
    // A second call while the card is already in download mode is refused with 209.
    EXPECT_EQ(sorvind::TOOL_SetPcCardToDownloadMode(&record), 209);
    const Bytes image = Pattern(600);
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("a.bin", image).c_str(), &record, 0x40, nullptr), 0);
    // In PC-card mode the download leaves the port open for the next one.
    EXPECT_TRUE(sorvind::IsComPortOpen(&record)) << "PC-card mode keeps the port";
    EXPECT_EQ(phone.Memory()->ImageAt(0x40), image);
    EXPECT_TRUE(Violations().empty());
    sorvind::TOOL_CloseComPort(&record);
}

TEST_F(SerialDownloadTest, ModemAnswersAreMatchedWhole) {
    // A modem that echoes the command: read literally, its first byte 'a'
    // would use up the 'O' of "OK\r\n". One that breaks off its answer fails.
    const struct {
        const char *answer;
        int result;
    } cases[] = {{"at+cfun=5\r\r\nOK\r\n", 0}, {"OX\r\n", 212}};
    for (const auto &c : cases) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.modem = true;
        behaviour.modemAnswer = c.answer;
        Boot(behaviour);
        ComPortRecord record = Record("COM5");
        EXPECT_EQ(sorvind::TOOL_SetPcCardToDownloadMode(&record), c.result) << c.answer;
        EXPECT_EQ(sorvind::IsComPortOpen(&record), c.result == 0);
        EXPECT_EQ(sorvind::Settings().pcCardMode, c.result == 0);
        sorvind::TOOL_CloseComPort(&record);
        // pcCardMode lives in the shared settings, so it is reset here to keep it from carrying
        // over into the next row.
        sorvind::Settings().pcCardMode = false;
    }
}

} // namespace
