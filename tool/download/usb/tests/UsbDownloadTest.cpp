// Plain image, buffer and Android downloads of the USB code set against the
// simulated phone over a pty.

#include <fcntl.h>
#include <unistd.h>

#include "UsbFixture.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace sorvind_test {
namespace {

// The shared USB fixture under a name of its own for the download tests.
class UsbImageDownload : public UsbTest {};

TEST_F(UsbImageDownload, PlainImagesOfEverySizeLandWhole) {
    StartPhone();
    // 3 bytes makes one short block, 0x8000 makes exactly one of the phone's sectors, and 0x2A001
    // makes five full sectors plus 0x2001.
    for (size_t size : {size_t{3}, size_t{0x8000}, size_t{0x2A001}}) {
        // The pattern is seeded with the size, so bytes left in the phone's memory by the previous
        // round cannot pass for this round's image.
        const Bytes image = Pattern(size, static_cast<uint8_t>(size));
        ComPortRecord record = Record("COM5", 0x8B);
        EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(WriteFile("plain.img", image).c_str(), &record, 0x200000,
                                                   nullptr, 0),
                  0);
        ExpectPhoneIdle();
        EXPECT_EQ(phone_->ReadMemory(0x200000, size), image);
        const auto transfer = phone_->Transfers().back();
        // A plain file goes out with FP_StartReqEx and flags 2, with the file's length in the
        // second parameter.
        EXPECT_EQ(transfer.id, 0x34);
        EXPECT_EQ(transfer.flags, 2);
        EXPECT_EQ(transfer.param2, size);
    }
}

// The load-address entry point starts with FP_StartReq (0x5A) instead, and leaves the usbTransfer
// setting at 0.
TEST_F(UsbImageDownload, LoadAddressDownloadSendsTheFileWithFpStartReq) {
    StartPhone();
    const Bytes image = Pattern(0x12345, 9);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(WriteFile("a.img", image).c_str(), &record, 0x40000, nullptr),
              0);
    ExpectPhoneIdle();
    EXPECT_EQ(phone_->Transfers().back().id, 0x5A);
    EXPECT_EQ(phone_->ReadMemory(0x40000, image.size()), image);
    EXPECT_EQ(sorvind::Settings().usbTransfer, 0);
}

TEST_F(UsbImageDownload, ModeByteIsAnnouncedAndItsEchoChecked) {
    StartPhone();
    sorvind::Settings().modeEnabled = true;
    sorvind::Settings().modeByte = 0x5C;
    const std::string image = WriteFile("a.img", Pattern(100));
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(image.c_str(), &record, 0, nullptr), 0);
    phone_->SetFaults(*UsbCodeScenarioFaults("wrong-echo"));
    // The second download sees a wrong echo and ends with 211 before any transfer starts. The
    // phone got the mode byte twice but only one transfer.
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(image.c_str(), &record, 0, nullptr), 211);
    EXPECT_EQ(phone_->ModeBytes(), (Bytes{0x5C, 0x5C}));
    EXPECT_EQ(phone_->Transfers().size(), 1u);
}

// A mode byte nobody echoes: the echo's read ends the operation with its own
// result, the time-out, as on the serial side.
TEST_F(UsbImageDownload, UnansweredModeByteEndsWithTheReadsResult) {
    Phone(5);
    sorvind::Settings().modeEnabled = true;
    sorvind::Settings().modeByte = 0x5C;
    const std::string image = WriteFile("a.img", Pattern(100));
    const std::string out = (dir_ / "out.bin").string();
    ComPortRecord record = Record("COM5", 0x8B);
    vrdn::testing::DescriptorCapture printed(STDOUT_FILENO);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(image.c_str(), &record, 0, nullptr), 212);
    EXPECT_EQ(sorvind::TOOL_USBCaptureImage(out.c_str(), &record, 0, 16, nullptr), 212);
    // After failing, both operations close the port they opened.
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    // The line carries one mode byte per operation and nothing after it.
    EXPECT_EQ(phones_.back()->Record().Bytes(), (Bytes{0x5C, 0x5C}));
}

TEST_F(UsbImageDownload, TestRequestLoopsTheFirstBlock) {
    StartPhone();
    // The phone answers the start with a test request. The host loops the block back for each
    // round, counting down, and then goes on with the download.
    phone_->SetFaults(*UsbCodeScenarioFaults("test-request"));
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(
        sorvind::TOOL_USBDownloadImage(WriteFile("a.img", Pattern(0x1000)).c_str(), &record, 0, nullptr), 0);
    ExpectPhoneIdle();
    EXPECT_EQ(phone_->Loopbacks().back().roundsEchoed, 2u);
    EXPECT_NE(out.Text().find(
                  "\nUSB test received with transfer size = 0x400, and loopcount=2\ncount = 2\ncount = 1\n"),
              std::string::npos);
}

// Rounds of no bytes need no I/O: 2^31 - 1 of them would spin for hours.
TEST_F(UsbImageDownload, TestRequestOfNoBytesEndsAtOnce) {
    StartPhone();
    UsbCodeFaults faults;
    // Zero bytes per round, 0x7FFFFFFF rounds. A result of 0 shows the rounds were passed over,
    // not each waited on.
    faults.testRequest = {0, 0x7FFFFFFF};
    phone_->SetFaults(faults);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(WriteFile("a.img", Pattern(0x100)).c_str(), &record, 0, nullptr),
              0);
}

TEST_F(UsbImageDownload, SpeedCodeWithoutARateIsRefusedBeforeTheOpen) {
    StartPhone();
    // Speed code 0x8C has no rate, so the call fails with 209 before the port is opened and no
    // frame reaches the phone.
    ComPortRecord record = Record("COM5", 0x8C);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(WriteFile("a.img", Pattern(10)).c_str(), &record, 0, nullptr),
              209);
    EXPECT_TRUE(phone_->Frames().empty());
}

// What the phone does wrong, and what the plain download gives for it.
struct FaultCase {
    const char *scenario;
    int result;
};

TEST_F(UsbImageDownload, PhoneFaultsGiveTheirResults) {
    // A wrong sum gives 205, and a refusal from the phone (FP_AddrWrong, FP_ImageTooLarge) gives
    // 213. A block of zero bytes or one too large gives 1. The other scenarios are recovered from
    // and end with 0, their memory then checked.
    const FaultCase cases[] = {
        {"wrong-sum", 205},     {"high-sum-bits", 0}, {"addr-wrong", 213},  {"too-large", 213},
        {"failed", 0},          {"resend", 0},        {"skipped-codes", 0}, {"block-zero", 1},
        {"block-too-large", 1}, {"block-growing", 0}, {"early-close", -1},
    };
    StartPhone();
    for (const FaultCase &c : cases) {
        // A failure can leave the phone in the middle of an exchange, so each round waits for it
        // to take requests again.
        Settle();
        phone_->SetFaults(*UsbCodeScenarioFaults(c.scenario));
        const Bytes image = Pattern(0x20000, 3);
        ComPortRecord record = Record("COM5", 0x8B);
        const int result = sorvind::TOOL_USBDownloadImageEx(WriteFile("f.img", image).c_str(), &record,
                                                            0x100000, nullptr, 0);
        // -1: any failure (a hang-up reads as an error or as silence).
        if (c.result < 0) {
            EXPECT_NE(result, 0);
        } else {
            EXPECT_EQ(result, c.result) << c.scenario;
        }
        if (c.result == 0) {
            EXPECT_EQ(phone_->ReadMemory(0x100000, image.size()), image) << c.scenario;
        }
        // early-close comes last because the phone's line is gone once it has run.
        if (std::string(c.scenario) == "early-close")
            break; // the line is gone
    }
}

// The host takes at most 0x84000 bytes per block into its buffer: 0x84001
// would have been written past the load address's buffer.
TEST_F(UsbImageDownload, LoadAddressDownloadRefusesBlocksBeyondItsBuffer) {
    StartPhone();
    // Here the same scenario gives 205, not the 1 of the by-type download. This entry point's
    // buffer is fixed at 0x84000 bytes.
    phone_->SetFaults(*UsbCodeScenarioFaults("block-too-large"));
    ComPortRecord record = Record("COM5", 0x8B);
    const std::string image = WriteFile("a.img", Pattern(0x90000));
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(image.c_str(), &record, 0, nullptr), 205);
    // The same for the block of a test request.
    Settle();
    UsbCodeFaults faults;
    // A test request of 0x84001 bytes in one round is refused at the same limit.
    faults.testRequest = {0x84001, 1};
    phone_->SetFaults(faults);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(image.c_str(), &record, 0, nullptr), 205);
}

TEST_F(UsbImageDownload, UnreadableHeaderFailsAfterThePortWasOpened) {
    StartPhone();
    ComPortRecord record = Record("COM5", 0x8B);
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    // Only the signature line and two of the eight word bytes: the port was opened, then closed
    // again (port null) with nothing sent.
    EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(
                  WriteFile("cut.bin", std::string("B000FF\n\x01\x02", 9)).c_str(), &record, 0, nullptr, 0),
              205);
    EXPECT_NE(out.Text().find("Error, Unable to read image start/length\r\n"), std::string::npos);
    EXPECT_EQ(record.port, nullptr);
    EXPECT_TRUE(phone_->Frames().empty());
}

// A file of 4 GiB cannot be announced in a 32-bit length: refused before any traffic.
TEST_F(UsbImageDownload, FilesOfFourGibAreRefused) {
    StartPhone();
    // 2^32 + 3 bytes would be announced as a length of 3. Both entry points refuse it with 209
    // before any frame.
    const std::string path = SparseFile("huge.img", (uint64_t{1} << 32) + 3);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(path.c_str(), &record, 0, nullptr, 0), 209);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImage(path.c_str(), &record, 0, nullptr), 209);
    EXPECT_TRUE(phone_->Frames().empty());
}

TEST_F(UsbImageDownload, MissingImageGives201AndClosesThePort) {
    StartPhone();
    ComPortRecord record = Record("COM5", 0x8B);
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    // A missing file gives 201 with its message, and the port opened for it is closed again.
    EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx((dir_ / "none").c_str(), &record, 0, nullptr, 0), 201);
    EXPECT_NE(out.Text().find("\nError, failed to open file "), std::string::npos);
    EXPECT_EQ(record.port, nullptr);
}

TEST_F(UsbImageDownload, AndroidImageTakesTheCallersFlagsButNot8) {
    StartPhone();
    ComPortRecord &record = Open();
    const Bytes image = Pattern(0x11000, 5);
    FILE *file = std::fopen(WriteFile("android.img", image).c_str(), "rb");
    // Flags 8 and a null record each give 1. The third call still sends the whole image, so the
    // refused calls left the file at byte 0.
    EXPECT_EQ(sorvind::TOOL_USBDownloadAnroidImage(&record, 0x800000, file, nullptr, 8, 0x11000), 1);
    EXPECT_EQ(sorvind::TOOL_USBDownloadAnroidImage(nullptr, 0x800000, file, nullptr, 3, 0x11000), 1);
    EXPECT_EQ(sorvind::TOOL_USBDownloadAnroidImage(&record, 0x800000, file, nullptr, 3, 0x11000), 0);
    std::fclose(file);
    ExpectPhoneIdle();
    EXPECT_EQ(phone_->Transfers().back().flags, 3);
    EXPECT_EQ(phone_->ReadMemory(0x800000, image.size()), image);
}

TEST_F(UsbImageDownload, BufferGoesInConsecutiveBlocks) {
    StartPhone();
    ComPortRecord &record = Open();
    const Bytes buffer = Pattern(0x10800, 1);
    // Seven flags are passed on unchanged. With 0x8000-byte sectors, 0x10800 goes as 0x8000,
    // 0x8000 and 0x800.
    EXPECT_EQ(sorvind::TOOL_USBDownloadBuffer(buffer.data(), 0x300000, 0x10800, 7, &record, nullptr), 0);
    ExpectPhoneIdle();
    EXPECT_EQ(phone_->Transfers().back().flags, 7);
    EXPECT_EQ(phone_->Transfers().back().blocks, (std::vector<uint32_t>{0x8000, 0x8000, 0x800}));
    EXPECT_EQ(phone_->ReadMemory(0x300000, buffer.size()), buffer);
    EXPECT_EQ(sorvind::TOOL_USBDownloadBufferPlain(buffer.data(), 0x300000, 0x800, &record, nullptr), 0);
    EXPECT_EQ(phone_->Transfers().back().flags, 2);
}

// A block beyond the buffer's end would send the host's memory behind it.
TEST_F(UsbImageDownload, BufferBlockBeyondItsEndIs205) {
    StartPhone();
    UsbCodeFaults faults;
    // Two blocks of 0x600 against a buffer of 0x800: the second would run 0x400 past its end. The
    // download stops with 205 after the first block has landed.
    faults.blocks = {UsbCodeBlock{0x600u}, UsbCodeBlock{0x600u}};
    phone_->SetFaults(faults);
    ComPortRecord &record = Open();
    const Bytes buffer = Pattern(0x800, 1);
    EXPECT_EQ(sorvind::TOOL_USBDownloadBuffer(buffer.data(), 0x300000, 0x800, 7, &record, nullptr), 205);
    EXPECT_EQ(phone_->ReadMemory(0x300000, 0x600), Bytes(buffer.begin(), buffer.begin() + 0x600));
}

} // namespace
} // namespace sorvind_test
