// Read-back, erase, reset, loop-backs, flash information, IMEI and the mode
// command against the simulated phone over a pty.

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "UsbFixture.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"
#include "vrdn/testing/DebugCapture.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace sorvind_test {
namespace {

// Adds nothing to UsbTest; each test starts the simulated phone itself.
class UsbService : public UsbTest {};

TEST_F(UsbService, FlashReadBackWithAndWithoutSpare) {
    StartPhone();
    const Bytes stored = Pattern(0x21000, 4);
    phone_->WriteMemory(0x400000, stored);
    const std::string out = (dir_ / "read.bin").string();
    ComPortRecord record = Record("COM5", 0x8B);
    // The first call reads 0x21000 plain bytes. The second sets the spare flag and reads two
    // 2048-byte pages, each followed by 64 spare bytes.
    EXPECT_EQ(sorvind::TOOL_USBFlashCapture(out.c_str(), &record, 0x400000, 0x21000, nullptr, 0), 0);
    EXPECT_EQ(ReadFile(out), stored);
    // 2 * (2048 + 64) = 4224 bytes, with each page's spare bytes coming right after it.
    EXPECT_EQ(sorvind::TOOL_USBFlashCapture(out.c_str(), &record, 0x400000, 2 * (2048 + 64), nullptr, 1), 0);
    const Bytes withSpare = ReadFile(out);
    ASSERT_EQ(withSpare.size(), 2u * (2048 + 64));
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 2048, withSpare.begin()));
    // The simulated phone returns 0xFF for the first page's 64 spare bytes.
    EXPECT_EQ(Bytes(withSpare.begin() + 2048, withSpare.begin() + 2112), Bytes(64, 0xFF));
    ExpectPhoneIdle();
    const auto frames = phone_->Frames();
    // The first frame is the first call's read request, carrying its address and size.
    EXPECT_EQ(frames.front().id, 0x5B);
    EXPECT_EQ(frames.front().params, (std::vector<uint32_t>{0x400000, 0x21000}));
    // The last upload, from the second call, is marked as carrying spare bytes.
    EXPECT_EQ(phone_->Uploads().back().spare, true);
    EXPECT_EQ(phone_->Uploads().back().address, 0x400000u);
}

TEST_F(UsbService, ReadBackFaults) {
    // Expected results of one fault under each read-back. The two can differ, as block of 0 ends
    // the flash read-back with 1 but the image read-back with 0.
    struct Case {
        const char *what;
        UsbCodeFaults faults;
        int flash;   // TOOL_USBFlashCapture
        int capture; // TOOL_USBCaptureImage
    };
    UsbCodeFaults tooLarge;
    tooLarge.blocks = {UsbCodeBlock{0x20001u}};
    const Case cases[] = {
        {"wrong sum", *UsbCodeScenarioFaults("wrong-sum"), 205, 205},
        {"high sum bits", *UsbCodeScenarioFaults("high-sum-bits"), 0, 0},
        {"address refused", *UsbCodeScenarioFaults("addr-wrong"), 213, 213},
        {"block of 0", *UsbCodeScenarioFaults("block-zero"), 1, 0},
        // The image read-back's buffer holds 0x20000 bytes: one more is refused.
        {"block past the capture buffer", tooLarge, 205, 205},
        {"block of 0x84001", *UsbCodeScenarioFaults("block-too-large"), 1, 205},
        {"skipped codes", *UsbCodeScenarioFaults("skipped-codes"), 0, 0},
    };
    StartPhone();
    phone_->WriteMemory(0x10000, Pattern(0x18000, 1));
    const std::string out = (dir_ / "read.bin").string();
    for (const Case &c : cases) {
        ComPortRecord record = Record("COM5", 0x8B);
        Settle();
        phone_->SetFaults(c.faults);
        const int flash = sorvind::TOOL_USBFlashCapture(out.c_str(), &record, 0x10000, 0x18000, nullptr, 0);
        Settle();
        // The faults are set again so the second call meets the same fault as the first.
        phone_->SetFaults(c.faults);
        const int capture = sorvind::TOOL_USBCaptureImage(out.c_str(), &record, 0x10000, 0x18000, nullptr);
        // The flash read-back's result is not checked for the 0x20001-byte block.
        if (std::string(c.what) != "block past the capture buffer") {
            EXPECT_EQ(flash, c.flash) << c.what;
        }
        EXPECT_EQ(capture, c.capture) << c.what;
        // Only successful captures are compared, and the file then holds what the image read-back
        // wrote last.
        if (c.capture == 0) {
            EXPECT_EQ(ReadFile(out), Pattern(0x18000, 1)) << c.what;
        }
    }
}

// Both read-backs and the IMEI read into a device that takes no byte: the
// bytes sit in the stream's buffer until the close, which must be checked.
TEST_F(UsbService, OutputThatCannotBeWrittenIs204) {
    StartPhone();
    phone_->WriteMemory(0, Pattern(0x100, 3));
    const struct {
        const char *what;
        std::function<int(ComPortRecord *)> run;
    } cases[] = {
        {"image read-back",
         [](ComPortRecord *r) { return sorvind::TOOL_USBCaptureImage("/dev/full", r, 0, 16, nullptr); }},
        {"flash read-back",
         [](ComPortRecord *r) { return sorvind::TOOL_USBFlashCapture("/dev/full", r, 0, 16, nullptr, 0); }},
        {"imei read",
         [](ComPortRecord *r) {
             // The IMEI read needs an open port, so this case opens and closes it itself. The two
             // read-backs take the closed record as it is.
             EXPECT_EQ(sorvind::TOOL_OpenComPort(r), 0);
             const int result = sorvind::TOOL_USBUploadIMEIData("/dev/full", 0, r);
             sorvind::TOOL_CloseComPort(r);
             return result;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Settle();
        ComPortRecord record = Record("COM5", 0x8B);
        // Each path gives 204 and leaves the record closed.
        EXPECT_EQ(c.run(&record), 204);
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
}

// A byte damaged on the way: the sum of the block it sits in comes with the
// next FP_ImageOK, or with FP_Finished for the last (or only) block, and
// the read-back fails before FP_Finished is acknowledged.
TEST_F(UsbService, DamagedReadBackByteIsAChecksumError) {
    const struct {
        const char *what;
        uint32_t size;
        // flipped is the offset of the byte damaged on the way to the host.
        uint32_t flipped;
    } cases[] = {
        {"only block", 0x100, 5},
        {"last of two blocks", 0x8100, 0x8010},
        {"first of two blocks", 0x8100, 0x10},
    };
    StartPhone();
    phone_->WriteMemory(0, Pattern(0x8100, 6));
    const std::string out = (dir_ / "read.bin").string();
    for (const auto &c : cases) {
        for (const bool flash : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (flash ? ", flash read-back" : ", image read-back"));
            Settle();
            // Frames left by earlier cases are skipped when looking for FP_FinishedAck.
            const size_t framesBefore = phone_->Frames().size();
            UsbCodeFaults faults;
            faults.flipUploadByte = c.flipped;
            phone_->SetFaults(faults);
            ComPortRecord record = Record("COM5", 0x8B);
            vrdn::testing::DescriptorCapture captured(STDOUT_FILENO);
            const int result =
                flash ? sorvind::TOOL_USBFlashCapture(out.c_str(), &record, 0, c.size, nullptr, 0)
                      : sorvind::TOOL_USBCaptureImage(out.c_str(), &record, 0, c.size, nullptr);
            EXPECT_EQ(result, 205);
            EXPECT_NE(captured.Text().find("\nChecksum Error."), std::string::npos);
            const auto frames = phone_->Frames();
            for (size_t i = framesBefore; i < frames.size(); ++i) {
                // 0x31 is the FP_FinishedAck frame, which must not follow a damaged block.
                EXPECT_NE(frames[i].id, 0x31) << "FP_FinishedAck after a damaged block";
            }
        }
    }
}

// The image read-back runs the flash read-back's reply loop: it traces each
// block's size and says so when a reply cannot be read.
TEST_F(UsbService, ImageReadBackTracesSizesAndReportsAFailedRead) {
    StartPhone();
    phone_->WriteMemory(0, Pattern(0x10, 7));
    UsbCodeFaults faults;
    // The phone sends one reply and then goes silent, so the next read times out.
    faults.silentAfterReplies = 1;
    phone_->SetFaults(faults);
    sorvind::SetUpdaterLogging(0, 4);
    vrdn::testing::DebugCapture debug;
    vrdn::testing::DescriptorCapture printed(STDOUT_FILENO);
    ComPortRecord record = Record("COM5", 0x8B);
    // 212 is the failed read, and stdout holds exactly the timeout line and the error.
    EXPECT_EQ(sorvind::TOOL_USBCaptureImage((dir_ / "out.bin").c_str(), &record, 0, 0x10, nullptr), 212);
    EXPECT_EQ(printed.Text(), "TOOL_ReadComPortWithTimeout timeout = 10!\n\nError, read com port failed.");
    // The trace shows the single 0x10-byte block after FP_ImageOK.
    EXPECT_NE(debug.Text().find("Updater: FP_ImageOK received.\n\nsector size = 0x00000010\n"),
              std::string::npos)
        << debug.Text();
    // No running-total line is traced.
    EXPECT_EQ(debug.Text().find("recevied sector size"), std::string::npos) << "no total trace";
}

TEST_F(UsbService, UploadIntoABufferTakesSeveralBlocks) {
    StartPhone();
    // 0x11000 bytes from 0x8000 reach the caller's buffer over several blocks.
    phone_->WriteMemory(0x8000, Pattern(0x11000, 2));
    ComPortRecord &record = Open();
    Bytes buffer(0x11000);
    EXPECT_EQ(sorvind::USBUploadData(buffer.data(), &record, 0x8000, 0x11000), 0);
    EXPECT_EQ(buffer, Pattern(0x11000, 2));
    ExpectPhoneIdle();
}

TEST_F(UsbService, UploadBlockBeyondTheBufferIs205) {
    StartPhone();
    UsbCodeFaults faults;
    // The phone sends a 0x900-byte block into a 0x800-byte buffer.
    faults.blocks = {UsbCodeBlock{0x900u}};
    phone_->SetFaults(faults);
    ComPortRecord &record = Open();
    Bytes buffer(0x800);
    EXPECT_EQ(sorvind::USBUploadData(buffer.data(), &record, 0, 0x800), 205);
}

TEST_F(UsbService, EraseWaitsForTheStatusReply) {
    StartPhone();
    phone_->WriteMemory(0x20000, Pattern(0x100));
    UsbCodeFaults faults;
    // The bytes 0x26, 0x29 and 0x00 are added as noise, and the erase must still reach its status
    // reply.
    faults.noise[0] = {0x26, 0x29, 0x00};
    phone_->SetFaults(faults);
    ComPortRecord &record = Open();
    // Address 0xFFFFFFFF gives a whole-flash erase, as Erases()[0].whole confirms.
    EXPECT_EQ(sorvind::TOOL_USBCleanFlash(&record, 0xFFFFFFFF, 0), 0);
    // A null record returns 1 and causes no second erase.
    EXPECT_EQ(sorvind::TOOL_USBCleanFlash(nullptr, 0, 1), 1);
    ExpectPhoneIdle();
    ASSERT_EQ(phone_->Erases().size(), 1u);
    EXPECT_TRUE(phone_->Erases()[0].whole);
    // The erased range reads back as 0xFF.
    EXPECT_EQ(phone_->ReadMemory(0x20000, 0x100), Bytes(0x100, 0xFF));
}

TEST_F(UsbService, ResetReachesThePhone) {
    StartPhone();
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_USBResetTarget(&record), 0);
    // The reset ends the phone's session; WaitForLeave allows five seconds for it.
    EXPECT_TRUE(phone_->WaitForLeave(std::chrono::seconds(5)));
    EXPECT_EQ(phone_->Resets(), 1u);
    EXPECT_TRUE(phone_->Violations().empty());
    // The reset also closes the record and clears port.
    EXPECT_EQ(record.port, nullptr);
}

TEST_F(UsbService, LoopBackRunsTheRoundsThePhoneAsks) {
    // Three rounds and then zero rounds, each on a new phone set to that count.
    for (uint32_t count : {3u, 0u}) {
        auto settings = Small();
        settings.loopCount = count;
        StartPhone(settings);
        ComPortRecord record = Record("COM5", 0x8B);
        EXPECT_EQ(sorvind::TOOL_USBLoopbackTest(WriteFile("t.bin", Pattern(0x3000)).c_str(), &record, 0x55,
                                                nullptr),
                  0);
        ExpectPhoneIdle();
        // The phone echoed as many rounds as it asked for, with the value 0x55 and the file's
        // 0x3000-byte length.
        EXPECT_EQ(phone_->Loopbacks().back().roundsEchoed, count);
        EXPECT_EQ(phone_->Loopbacks().back().value, 0x55u);
        EXPECT_EQ(phone_->Loopbacks().back().fileLength, 0x3000u);
    }
}

// The start packet carries the file's length in 32 bits: a longer file is
// refused before any traffic, not announced cut.
TEST_F(UsbService, LoopBackFileOfFourGibIsRefused) {
    StartPhone();
    // Exactly 4 GiB, and 4 GiB + 0x3000, which cut to 32 bits would announce 0x3000.
    for (const uint64_t length : {uint64_t{1} << 32, (uint64_t{1} << 32) + 0x3000}) {
        ComPortRecord record = Record("COM5", 0x8B);
        EXPECT_EQ(
            sorvind::TOOL_USBLoopbackTest(SparseFile("huge.bin", length).c_str(), &record, 0x55, nullptr),
            209);
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
    EXPECT_TRUE(phone_->Frames().empty());
}

TEST_F(UsbService, SizedLoopBackStartsOnce) {
    StartPhone();
    ComPortRecord &record = Open();
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    const Bytes first = Pattern(1024);
    const Bytes second = Pattern(1000);
    // Two calls on one open port: 1024 bytes, then 1000.
    EXPECT_EQ(sorvind::TOO_USBLoopBackTest(&record, first.data(), 1024), 0);
    EXPECT_EQ(sorvind::TOO_USBLoopBackTest(&record, second.data(), 1000), 0);
    phone_->WaitForRequest(std::chrono::milliseconds(200));
    // The 2024 payload bytes plus 16 more sent by the first call.
    ASSERT_TRUE(phones_.back()->Record().WaitForBytes(16 + 2024, std::chrono::seconds(5)));
    // The line's record fills before the phone has read the bytes: wait
    // until it has taken both payloads behind the start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (phone_->SinkBytes() < 2024 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(phone_->SinkBytes(), 2024u);
    // Only the first call sent a start.
    EXPECT_EQ(phone_->SizedLoopbackStarts(), 1u);
    // Only the first call prints Sending zero length.
    EXPECT_EQ(out.Text(), "+TOO_USBLoopBackTest\nSending 1024 bytes to target!\nSending zero length\n"
                          "+TOO_USBLoopBackTest\nSending 1000 bytes to target!\n");
}

// The start packet belongs to the first call only, also when it could not
// be sent.
TEST_F(UsbService, SizedLoopBackStartIsNotRetried) {
    vrdn::phonesim::PtyTransport &line = Phone(5);
    ComPortRecord record = Record("COM5", 0x8B);
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    const Bytes data = Pattern(1000);
    // With the port not yet open the start packet cannot be sent, so the call returns 210. The
    // next call still sends no start.
    EXPECT_EQ(sorvind::TOO_USBLoopBackTest(&record, data.data(), 1000), 210) << "the port is not open";
    ASSERT_EQ(sorvind::TOOL_OpenComPort(&record), 0);
    EXPECT_EQ(sorvind::TOO_USBLoopBackTest(&record, data.data(), 1000), 0);
    sorvind::TOOL_CloseComPort(&record);
    ASSERT_TRUE(line.Record().WaitForBytes(1000, std::chrono::seconds(5)));
    // The line holds the 1000 data bytes and nothing else.
    EXPECT_EQ(line.Record().Bytes(), data) << "the data alone, no start packet";
    EXPECT_EQ(out.Text(), "+TOO_USBLoopBackTest\n"
                          "Error, TOOL_WriteComPortWithTimeout failed when send the start message!\n"
                          "+TOO_USBLoopBackTest\nSending 1000 bytes to target!\n");
}

// The reply is size + 8 bytes whatever the size; 64 bytes of information
// would have overrun the 48-byte reply buffer.
TEST_F(UsbService, FlashInformationOfAnySize) {
    // 24 bytes plus the reply's 8 extra is 32, within the 48-byte reply; 64 plus 8 is 72, which
    // would not fit.
    for (size_t size : {size_t{24}, size_t{64}}) {
        auto settings = Small();
        settings.flashInfo = Pattern(size, 3);
        StartPhone(settings);
        UsbCodeFaults faults;
        // A noise byte 0x29 is added before the information is read.
        faults.noise[0] = {0x29};
        phone_->SetFaults(faults);
        ComPortRecord &record = Open();
        Bytes info(size);
        EXPECT_EQ(sorvind::TOOL_USBGetFlashDeviceInfo(&record, info.data(), static_cast<uint32_t>(size)), 0);
        EXPECT_EQ(info, Pattern(size, 3));
        // The next round starts a new phone, so the port is closed here.
        sorvind::TOOL_CloseComPort(&record);
    }
}

TEST_F(UsbService, ImeiReadForOneAndTwoSims) {
    StartPhone();
    // 30 IMEI bytes, 15 for each of two SIMs.
    phone_->SetImei(Pattern(30, 8));
    ComPortRecord &record = Open();
    const std::string out = (dir_ / "imei.bin").string();
    // Argument 0 writes the first 15 bytes, and argument 1 writes all 30.
    EXPECT_EQ(sorvind::TOOL_USBUploadIMEIData(out.c_str(), 0, &record), 0);
    EXPECT_EQ(ReadFile(out), Pattern(15, 8));
    EXPECT_EQ(sorvind::TOOL_USBUploadIMEIData(out.c_str(), 1, &record), 0);
    EXPECT_EQ(ReadFile(out), Pattern(30, 8));
    // A null output path gives 205.
    EXPECT_EQ(sorvind::TOOL_USBUploadIMEIData(nullptr, 0, &record), 205);
    ExpectPhoneIdle();
}

TEST_F(UsbService, ImeiWrite) {
    StartPhone();
    ComPortRecord &record = Open();
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    // 14 bytes are refused with 201; only 15 are taken.
    EXPECT_EQ(sorvind::TOOL_USBDownloadIMEIData(WriteFile("i14", Pattern(14)).c_str(), &record), 201);
    EXPECT_NE(out.Text().find("\nError, invalid IMEI data size.\n"), std::string::npos);
    EXPECT_EQ(sorvind::TOOL_USBDownloadIMEIData(WriteFile("i15", Pattern(15, 2)).c_str(), &record), 0);
    // A null path gives 205.
    EXPECT_EQ(sorvind::TOOL_USBDownloadIMEIData(nullptr, &record), 205);
    ExpectPhoneIdle();
    EXPECT_EQ(phone_->Imei(), Pattern(15, 2));
    const auto frames = phone_->Frames();
    // The first frame is the 0x3E write with flags 3, carrying the length and the 8-bit sum of the
    // 15 bytes.
    EXPECT_EQ(frames.front().id, 0x3E);
    EXPECT_EQ(frames.front().flags, 3);
    // The sum is kept modulo 256 to match the frame's sum parameter.
    uint8_t sum = 0;
    for (uint8_t byte : Pattern(15, 2))
        sum = static_cast<uint8_t>(sum + byte);
    EXPECT_EQ(frames.front().params, (std::vector<uint32_t>{15, sum}));
}

TEST_F(UsbService, ModeCommandEchoes) {
    StartPhone();
    ComPortRecord &record = Open();
    // Modes 0 and 1 are both echoed back.
    EXPECT_EQ(sorvind::SendModeCommand(&record, 0), 0);
    EXPECT_EQ(sorvind::SendModeCommand(&record, 1), 0);
    phone_->SetFaults(*UsbCodeScenarioFaults("wrong-echo"));
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    // With the wrong-echo fault the call returns 211 and prints the error.
    EXPECT_EQ(sorvind::SendModeCommand(&record, 0), 211);
    EXPECT_EQ(out.Text(), "\nError: received invalid the echo character 0.");
    // A null record returns 1 and sends nothing.
    EXPECT_EQ(sorvind::SendModeCommand(nullptr, 0), 1);
    // The three calls with a record sent 'u', 'c', 'u': mode 0 is 'u' and mode 1 is 'c'. The third
    // byte went out even though its echo was wrong.
    EXPECT_EQ(phone_->ModeBytes(), (Bytes{'u', 'c', 'u'}));
}

} // namespace
} // namespace sorvind_test
