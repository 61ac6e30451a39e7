// Read-back into files and buffers, in pieces of the read-back chunk size
// and file chunks of 100 MiB.

#include <sys/stat.h>

#include "FlashLoaderFixture.h"
#include "phonesim/FlashLoaderCodes.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::FlashLoaderFaults;
using vrdn::phonesim::FlashLoaderSettings;
namespace fl = vrdn::phonesim::flashloader;

// Mode and transport are forwarded to KestrantTest; LargeCaptureTest passes the large mode over
// USB.
class CaptureTest : public KestrantTest {
protected:
    explicit CaptureTest(unsigned long mode = kKestrantMode, Transport transport = Transport::Pty)
        : KestrantTest(mode, transport) {}

    // The address is passed as hex text, for example 0x1000 becomes "0x1000", and the blank-range
    // result 0x2550 is handed to SettleAfter as 0, the same as success.
    int Capture(uint64_t address, uint64_t length, const std::string &name = "part.bak") {
        char start[32];
        std::snprintf(start, sizeof start, "0x%llx", static_cast<unsigned long long>(address));
        const int result =
            loader_->Capture(MakeDescriptor("userdata", start, "0", "", PathOf(name)), length, 0);
        SettleAfter(result == 0x2550 ? 0 : result);
        return result;
    }
    // Start address of each upload the phone served, in the order they came.
    std::vector<uint64_t> UploadAddresses() const {
        std::vector<uint64_t> addresses;
        for (const auto &upload : phone_->Uploads())
            addresses.push_back(upload.address);
        return addresses;
    }
};

// 0x1000 bytes arrive as four pieces 0x400 apart, and a null buffer returns 8 without an upload.
TEST_F(CaptureTest, PiecesOfTheChunkSizeIntoABuffer) {
    const std::string data = Pattern(0x1000, 4);
    phone_->WriteMemory(0x20000, AsVector(data));
    std::vector<unsigned char> buffer(0x1000);
    EXPECT_EQ(loader_->CaptureDescriptor(buffer.data(), MakeDescriptor("misc", "0x20000", "0", ""), 0x1000),
              0);
    Settle();
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), data);
    EXPECT_EQ(UploadAddresses(), (std::vector<uint64_t>{0x20000, 0x20400, 0x20800, 0x20C00}));
    EXPECT_EQ(loader_->CaptureDescriptor(nullptr, MakeDescriptor("misc", "0", "0", ""), 16), 8);
    ExpectClean();
}

// The phone answers in blocks of 0x180 and marks them with a bad checksum word, yet the capture
// returns 0 and the file matches: the checksum error is only logged.
TEST_F(CaptureTest, BlocksSmallerThanThePieceAreJoined) {
    FlashLoaderSettings settings;
    settings.uploadBlockSize = 0x180;
    phone_->SetSettings(settings);
    FlashLoaderFaults faults;
    faults.uploadWord2 = 0x55;
    phone_->SetFaults(faults);
    const std::string data = Pattern(0x500, 5);
    phone_->WriteMemory(0x1000, AsVector(data));
    EXPECT_EQ(Capture(0x1000, data.size()), 0);
    EXPECT_EQ(Read(PathOf("part.bak")), data);
    EXPECT_TRUE(log_.Has(1, Kestrant("Checksum Error."))) << "only logged";
    ExpectClean();
}

// A backup file that already holds "old" keeps it and gets the data after it; the port is closed
// and opened again, and a second capture on it still works.
TEST_F(CaptureTest, TheBackupIsAppendedAndThePortReopened) {
    const std::string data = Pattern(0x600, 6);
    phone_->WriteMemory(0x1000, AsVector(data));
    File("part.bak", "old");
    EXPECT_EQ(Capture(0x1000, data.size()), 0);
    EXPECT_EQ(Read(PathOf("part.bak")), "old" + data);
    EXPECT_TRUE(log_.Has(2, Kestrant("CaptureImage: finish address 0x1000 size 0x600.")));
    EXPECT_TRUE(log_.Has(2, "[Port3]LoaderBase->ClosePort: Succeed to close the com port 3")) << log_.Dump();
    EXPECT_TRUE(log_.Has(2, "[Port3]LoaderBase->GetPort: Succeed pen the com port 3"));
    // The loader goes on working on the reopened port.
    EXPECT_EQ(Capture(0x1000, 0x10, "again.bak"), 0);
    EXPECT_EQ(Read(PathOf("again.bak")), data.substr(0, 0x10));
    ExpectClean();
}

// Unwritten memory reads back as 0xFF, so the file is 0x200 zero bytes then 0x200 of 0xFF; the
// capture returns 0x2550 and still writes the file.
TEST_F(CaptureTest, BlankRangesGive9552AndKeepTheirData) {
    phone_->WriteMemory(0x3000, std::vector<uint8_t>(0x200, 0x00));
    EXPECT_EQ(Capture(0x3000, 0x400), 0x2550);
    std::string expected(0x200, '\0');
    expected.append(0x200, '\xFF');
    EXPECT_EQ(Read(PathOf("part.bak")), expected);
    EXPECT_TRUE(log_.Has(1, Kestrant("CaptureImage:All 0xFF or 0x00 captured")));

    // After the clear, a zero-length capture also returns 0x2550 and reopens the port, and the
    // phone still holds a single upload.
    log_.Clear();
    EXPECT_EQ(Capture(0x3000, 0, "empty.bak"), 0x2550);
    EXPECT_TRUE(log_.Has(1, Kestrant("CaptureImage:All 0xFF or 0x00 captured")));
    EXPECT_TRUE(log_.Has(2, "[Port3]LoaderBase->GetPort: Succeed pen the com port 3"));
    EXPECT_TRUE(phone_->Uploads().size() == 1u);
}

// arm sets the fault for one case; text is the log line expected at severity, and a null text
// checks no line.
struct CaptureResult {
    const char *name;
    std::function<void(FlashLoaderFaults &)> arm;
    int result;
    int severity;
    const char *text;
};

// Lets gtest print a case by its name instead of by its bytes.
inline void PrintTo(const CaptureResult &c, std::ostream *os) { *os << c.name; }

class CaptureResults : public CaptureTest, public ::testing::WithParamInterface<CaptureResult> {};

// "Failed to CaptureBuffer." is logged at severity 4 exactly when the result is not 0, and the
// port is opened again in every case.
TEST_P(CaptureResults, Result) {
    phone_->WriteMemory(0x1000, AsVector(Pattern(0x1000, 1)));
    FlashLoaderSettings settings;
    settings.uploadBlockSize = 0x100;
    phone_->SetSettings(settings);
    FlashLoaderFaults faults;
    GetParam().arm(faults);
    phone_->SetFaults(faults);
    EXPECT_EQ(Capture(0x1000, 0x1000), GetParam().result);
    EXPECT_EQ(log_.Has(4, Kestrant("Failed to CaptureBuffer.")), GetParam().result != 0);
    if (GetParam().text) {
        EXPECT_TRUE(log_.Has(GetParam().severity, Kestrant(GetParam().text))) << log_.Dump();
    }
    EXPECT_TRUE(log_.Has(2, "[Port3]LoaderBase->GetPort: Succeed pen the com port 3"));
}

// Refusals and an oversized block give 4, a short upload or silence gives 3, and a stray reply is
// skipped; ImageTooLarge is logged at severity 1 while AddrWrong is at 4.
INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureResults,
    ::testing::Values(CaptureResult{"AddrWrong", [](auto &f) { f.refusal = fl::kAddrWrong; }, 4, 4,
                                    "Updater: Received FP_AddrWrong."},
                      CaptureResult{"ImageTooLarge", [](auto &f) { f.refusal = fl::kImageTooLarge; }, 4, 1,
                                    "Updater: Received FP_ImageTooLarge."},
                      CaptureResult{"BlockLargerThanThePiece", [](auto &f) { f.oversizedUploadBlock = true; },
                                    4, 4, "Error, invalid transfer size is recieved from target."},
                      CaptureResult{"FinishedBeforeThePieceIsComplete", [](auto &f) { f.shortUpload = true; },
                                    3, 0, nullptr},
                      CaptureResult{"Silence", [](auto &f) { f.silentAfterReplies = 1u; }, 3, 0, nullptr},
                      CaptureResult{"NoiseIsSkipped", [](auto &f) { f.noise[0] = {0x77}; }, 0, 0, nullptr}),
    [](const auto &info) { return info.param.name; });

// A folder as output gives 5, a write to /dev/full gives 0x2500, and a failed allocation of
// exactly 0x10 bytes gives 9.
TEST_F(CaptureTest, FileAndMemoryFailures) {
    phone_->WriteMemory(0, {1});
    std::filesystem::create_directories(PathOf("folder.bak"));
    EXPECT_EQ(Capture(0, 0x10, "folder.bak"), 5);
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to open the output file " + PathOf("folder.bak") + ".")));
    EXPECT_TRUE(log_.Has(2, "[Port3]LoaderBase->GetPort: Succeed pen the com port 3"));

    char start[8] = "0x0";
    // Called directly, not through Capture, because /dev/full is not under the test folder, so
    // Settle follows by hand.
    EXPECT_EQ(loader_->Capture(MakeDescriptor("userdata", start, "0", "", "/dev/full"), 0x10, 0), 0x2500);
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to write backup file.")));
    Settle();

    kestrant::testing::SetAllocationFailure([](size_t bytes) { return bytes == 0x10; });
    EXPECT_EQ(Capture(0, 0x10, "nomem.bak"), 9);
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to allocate memory.")));
}

// With port 9 and no phone published, Capture returns 1 and logs nothing; reset, auto close and
// the RPMB key also return 1, and reset logs the failed open.
TEST(CaptureWithoutPort, GivesOne) {
    RecordingLogger log;
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv com("VRDN_COM_DIR", dir.Path().string());
    Port::PortSetting setting;
    setting.portNumber = 9;
    setting.portKind = Port::kKindCom;
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(setting, &log, kKestrantMode);
    log.Clear();
    EXPECT_EQ(loader->Capture(MakeDescriptor("userdata", "0", "0", "", (dir.Path() / "x").string()), 16, 0),
              1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(loader->USBTargetReset(), 1);
    EXPECT_TRUE(log.Has(4, "[Port9]Kestrant->Error: Open port failed."));
    EXPECT_EQ(loader->USBTargetAutoClose(), 1);
    EXPECT_EQ(loader->USBDownloadRpmbKey(), 1);
    LoaderManager::ReleaseAllLoaders();
}

// Device type 4: pieces of 0x7000; the fake USB bus keeps 100 MiB quick.
class LargeCaptureTest : public CaptureTest {
protected:
    // Large mode on the USB transport, which this fixture uses for the 100 MiB case.
    LargeCaptureTest() : CaptureTest(kKestrantLargeMode, Transport::Usb) {}
};

// 0x6400001 is 100 MiB plus one byte, so the file is written in a 0x6400000 chunk and then a
// 1-byte chunk at 0x16400000.
TEST_F(LargeCaptureTest, TwoFileChunksForOneByteMoreThan100MiB) {
    constexpr uint64_t kLength = 0x6400001;
    phone_->WriteMemory(0x10000000, AsVector(Pattern(0x10000, 8)));
    phone_->WriteMemory(0x10000000 + kLength - 1, {0x42});
    EXPECT_EQ(Capture(0x10000000, kLength), 0);
    EXPECT_TRUE(log_.Has(2, Kestrant("CaptureImage: finish address 0x10000000 size 0x6400000.")));
    EXPECT_TRUE(log_.Has(2, Kestrant("CaptureImage: finish address 0x16400000 size 0x1.")));
    const std::string back = Read(PathOf("part.bak"));
    ASSERT_EQ(back.size(), kLength);
    EXPECT_EQ(back.substr(0, 0x10000), Pattern(0x10000, 8));
    EXPECT_EQ(back.find_first_not_of('\xFF', 0x10000), kLength - 1);
    EXPECT_EQ(static_cast<uint8_t>(back.back()), 0x42);
    const auto uploads = phone_->Uploads();
    // The first chunk needs ceil(0x6400000 / 0x7000) = 3658 pieces, the last one 0x1000 long, and
    // the final byte adds one more: 3659 uploads.
    ASSERT_EQ(uploads.size(), (0x6400000 + 0x6FFF) / 0x7000 + 1);
    EXPECT_EQ(uploads[0].length, 0x7000u);
    EXPECT_EQ(uploads.back().length, 1u);
    ExpectClean();
}

TEST_F(LargeCaptureTest, FailedAcknowledgementOfABlock) {
    FlashLoaderFaults faults;
    // The hook runs on each phone reply; after the first one, the loader's next write is made to
    // fail, and the capture returns 2.
    faults.onReply = [this](unsigned replies) {
        if (replies == 1)
            FailNextWrite();
    };
    phone_->SetFaults(faults);
    EXPECT_EQ(Capture(0, 0x100), 2);
}

} // namespace
} // namespace kestrant_test
