// Memory read back over the serial protocol: what was downloaded comes back
// byte for byte; the phone's refusals and faults give the listed results.

#include "SerialFixture.h"
#include "sorvind/ComPort.h"
#include "sorvind/SerialDownload.h"

namespace {

using sorvind_test::Bytes;
using sorvind_test::Pattern;
using vrdn::phonesim::BootRomV1Phone;

// Uses the shared serial fixture with no additions.
class SerialReadBackTest : public sorvind_test::SerialTest {};

TEST_F(SerialReadBackTest, DownloadedImageComesBackByteForByte) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.defaultSectorSize = 0x800;
    auto &phone = Boot(behaviour);
    // Seed 4 gives data that differs from the other tests' patterns.
    const Bytes image = Pattern(5000, 4);
    ComPortRecord record = Record("COM5");
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("in.bin", image).c_str(), &record, 0x00400000, nullptr),
              0);
    const std::string out = (dir_ / "out.bin").string();
    // Reads the same 5000 bytes back from the address the image was written to.
    ASSERT_EQ(sorvind::TOOL_CaptureImage(out.c_str(), &record, 0x00400000, 5000, nullptr), 0);
    EXPECT_EQ(ReadFile(out), image);
    EXPECT_TRUE(Violations().empty());
    // Reading back stores nothing, so the memory still holds exactly one image.
    EXPECT_EQ(phone.Memory()->Count(), 1u);
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
}

TEST_F(SerialReadBackTest, AddressAndSizeGoLittleEndian) {
    Boot();
    ComPortRecord record = Record("COM5");
    const std::string out = (dir_ / "out.bin").string();
    ASSERT_EQ(sorvind::TOOL_CaptureImage(out.c_str(), &record, 0x00400000, 0x10, nullptr), 0);
    const Bytes bytes = line_->Record().Bytes();
    ASSERT_GE(bytes.size(), 9u);
    // Start byte 0x5B, then the address 0x00400000 as 00 00 40 00 and the size 0x10 as 10 00 00
    // 00, both little-endian.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9),
              (Bytes{0x5B, 0x00, 0x00, 0x40, 0x00, 0x10, 0x00, 0x00, 0x00}));
    // Memory that was never loaded reads back as 0xFF.
    EXPECT_EQ(ReadFile(out), Bytes(0x10, 0xFF)) << "nothing loaded there";
}

TEST_F(SerialReadBackTest, SpareFlagStartsWith0x30AndKeepsTheSpareBytes) {
    auto &phone = Boot();
    phone.Memory()->Store(0, Pattern(4096, 1));
    ComPortRecord record = Record("COM5");
    const std::string out = (dir_ / "out.bin").string();
    // 2112 + 100 = 2212 bytes: one 2048-byte page plus its 64 spare bytes, then 100 bytes of the
    // next page.
    ASSERT_EQ(sorvind::CaptureImageSerial(out.c_str(), &record, 0, 2112 + 100, nullptr, true), 0);
    EXPECT_EQ(line_->Record().Bytes().front(), 0x30);
    const Bytes data = Pattern(4096, 1);
    Bytes expected(data.begin(), data.begin() + 2048);
    // Only page data was stored, so the 64 spare bytes read back as 0xFF.
    expected.insert(expected.end(), 64, 0xFF);
    expected.insert(expected.end(), data.begin() + 2048, data.begin() + 2148);
    EXPECT_EQ(ReadFile(out), expected);
}

// Refusals of the read back: 0x2C gives 209 here, where the download gives 213. A resend, or a
// block with a bad sum, gives 1. A second block of 0x200 bytes after a first of 0x100 overflows
// the buffer sized for the first, which gives 205.
TEST_F(SerialReadBackTest, RefusalsAndFaultsGiveTheirResultsAndTexts) {
    const struct {
        uint8_t addressAnswer;
        int refuseSector;
        uint8_t refuseByte;
        int badSum;
        std::vector<uint32_t> sizes;
        int result;
        const char *text;
    } cases[] = {
        {0x2B, -1, 0x2A, -1, {}, 213, "\nError! Uploading address is invalid!\n"},
        {0x2C, -1, 0x2A, -1, {}, 209, "\nError! Uploading size is too loarge!\n"},
        {0x26, 0, 0x2A, -1, {}, 1, "\nError! FP_Resend received.\n"},
        {0x26, 0, 0x28, -1, {}, 211, "\nError! FP_Failed received.\n"},
        {0x26, 0, 0x77, -1, {}, 205, "\nError! Internal Error.\n"},
        {0x26, -1, 0x2A, 0, {0x100}, 1, "CHECKSUM ERROR\n\nError! _RecSector failed\n"},
        {0x26,
         -1,
         0x2A,
         -1,
         {0x100, 0x200},
         205,
         "\nError! buffer overflow! req size = 0x200 > alloc_size = 0x100\n"},
    };
    for (const auto &c : cases) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.addressAnswer = c.addressAnswer;
        behaviour.refuseSector = c.refuseSector;
        behaviour.refuseByte = c.refuseByte;
        behaviour.readBackBadSum = c.badSum;
        behaviour.sectorSizes = c.sizes;
        Boot(behaviour);
        ComPortRecord record = Record("COM5");
        const std::string out = (dir_ / "out.bin").string();
        EXPECT_EQ(
            Printing([&] { return sorvind::TOOL_CaptureImage(out.c_str(), &record, 0, 0x1000, nullptr); }),
            c.result);
        EXPECT_EQ(printed_, c.text);
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
}

TEST_F(SerialReadBackTest, OpenAndFileFailuresAreReported) {
    ComPortRecord record = Record("COM5");
    // No phone has been booted yet, so the port cannot be opened and nothing else is tried.
    EXPECT_EQ(Printing([&] { return sorvind::TOOL_CaptureImage("x", &record, 0, 4, nullptr); }), 210);
    EXPECT_EQ(printed_, "\nError! Failed to open the comp port!\n");
    Boot();
    const std::string out = (dir_ / "none" / "out.bin").string();
    // The output's folder does not exist, so creating the file fails with 201 and the port is
    // closed again.
    EXPECT_EQ(Printing([&] { return sorvind::TOOL_CaptureImage(out.c_str(), &record, 0, 4, nullptr); }), 201);
    EXPECT_EQ(printed_, "\nError! Failed to open the file - " + out + "\n");
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
}

} // namespace

namespace {

// A device that takes no byte: the 16 bytes sit in the stream's buffer until
// the close, a block larger than that buffer fails in the write itself.
TEST_F(SerialReadBackTest, OutputThatCannotBeWrittenIs204) {
    auto &phone = Boot();
    phone.Memory()->Store(0, Pattern(0x10000, 2));
    // 16 bytes fail only when the file is closed, and 0x10000 bytes fail already in the write;
    // both must give 204.
    for (const uint32_t size : {16u, 0x10000u}) {
        SCOPED_TRACE(size);
        ComPortRecord record = Record("COM5");
        EXPECT_EQ(sorvind::TOOL_CaptureImage("/dev/full", &record, 0, size, nullptr), 204);
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
}

} // namespace
