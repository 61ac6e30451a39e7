// Every result of the sector download, each reached once through a phone
// that misbehaves on purpose. The fake USB bus makes the failing write land
// exactly where the case wants it.

#include "FlashLoaderFixture.h"
#include "phonesim/FlashLoaderCodes.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::FlashLoaderFaults;
using vrdn::phonesim::SumWord;
namespace fl = vrdn::phonesim::flashloader;

// Runs the Kestrant fixture in device type 0 mode on the fake USB bus, not the pty. This lets
// FailNextWrite make one chosen host write fail.
class FlashResultTest : public KestrantTest {
protected:
    FlashResultTest() : KestrantTest(kKestrantMode, Transport::Usb) {}
};

// The phone misbehaves in one way per case. The case then fixes the value Flash must return and,
// when text is set, one exact log line: Kestrant(text) at the given severity.
struct ResultCase {
    const char *name;
    size_t imageSize;
    // Sets faults on the phone before the download, or arranges a failing write through the test
    // object.
    std::function<void(FlashLoaderFaults &, FlashResultTest &)> arm;
    int result;
    int severity;
    const char *text;
};

// Makes gtest print a case by its name instead of dumping the struct's bytes.
inline void PrintTo(const ResultCase &c, std::ostream *os) { *os << c.name; }

class FlashResults : public FlashResultTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(FlashResults, Result) {
    const ResultCase &c = GetParam();
    FlashLoaderFaults faults;
    // Arming must come before SetFaults, because SetFaults hands the phone the faults as they
    // stand at that moment.
    c.arm(faults, *this);
    phone_->SetFaults(faults);
    // The image is a seeded pattern. For example, seed 7 gives byte 0 = 7, and byte 512 = (3584 +
    // 7 + 1) & 0xFF = 8, so neighbouring 512-byte blocks differ.
    const std::string file = File("image.bin", Pattern(c.imageSize, 7));
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0x10000", "0", file), 2, 0), c.result);
    // StartNotWritten and FinalAckNotWritten have no text; for them only the returned value is
    // checked.
    if (c.text) {
        EXPECT_TRUE(log_.Has(c.severity, Kestrant(c.text))) << log_.Dump();
    }
    // Failing cases too must end without the phone noting any protocol violation.
    EXPECT_TRUE(phone_->Violations().empty()) << Violations();
}

// Arms nothing, which gives the plain, successful download.
void Nothing(FlashLoaderFaults &, FlashResultTest &) {}

// 0x84000 is accepted as a sector size, while 0 and 0x84001 are refused with 4. WrongSumAtImageOk
// needs a second sector, so its image is 0x84001 bytes: one full sector plus one byte. In the
// onReply and onFrame hooks, the count n picks which reply or frame triggers the failing write.
// That places the error at the acknowledgement, the sector or the final acknowledgement.
INSTANTIATE_TEST_SUITE_P(
    Flash, FlashResults,
    ::testing::Values(
        ResultCase{"Sent", 1000, Nothing, 0, 1, "Updater: FP_Finished end."},
        ResultCase{"AddrWrong", 10, [](auto &f, auto &) { f.refusal = fl::kAddrWrong; }, 4, 4,
                   "Updater: Received FP_AddrWrong"},
        ResultCase{"ImageTooLarge", 10, [](auto &f, auto &) { f.refusal = fl::kImageTooLarge; }, 4, 4,
                   "Updater: Received FP_ImageTooLarge"},
        ResultCase{"SectorSizeZero", 10, [](auto &f, auto &) { f.sectors = {{0u, SumWord::Correct}}; }, 4, 4,
                   "Error, invalid transfer size is recieved from target."},
        ResultCase{"SectorAboveLargest", 0x84001,
                   [](auto &f, auto &) { f.sectors = {{0x84001u, SumWord::Correct}}; }, 4, 4,
                   "Error, invalid transfer size is recieved from target."},
        ResultCase{"LargestSector", 0x84000, [](auto &f, auto &) { f.sectors = {{0x84000u, SumWord::Correct}}; },
                   0, 1, "Updater: sector size = 0x00084000"},
        ResultCase{"OtherCodesSkipped", 100, [](auto &f, auto &) { f.noise[0] = {fl::kFailed, 0x77, 0x00}; }, 0, 1,
                   "Updater: FP_Finished end."},
        ResultCase{"WrongSumAtImageOk", 0x84001,
                   [](auto &f, auto &) { f.sectors = {{std::nullopt, SumWord::Correct}, {std::nullopt, SumWord::Wrong}}; },
                   11, 1, "Checksum Error"},
        ResultCase{"WrongSumAtFinished", 100, [](auto &f, auto &) { f.finishedWord = SumWord::Wrong; }, 11, 1,
                   "Checksum Error"},
        ResultCase{"SectorBeyondTheFile", 1000, [](auto &f, auto &) { f.sectors = {{1001u, SumWord::Correct}}; },
                   255, 4, "ERROR, fread failed. bytesRead(1000) != sector_size(1001)\n"},
        ResultCase{"SectorNotRead", 1000, [](auto &f, auto &) { f.sectors = {{1001u, SumWord::Correct}}; }, 255, 4,
                   "GetSector failed."},
        ResultCase{"Silence", 100, [](auto &f, auto &) { f.silentAfterReplies = 0u; }, 3, 4,
                   "Error, read com port failed."},
        ResultCase{"SilenceAfterASector", 0x84001, [](auto &f, auto &) { f.silentAfterReplies = 1u; }, 3, 4,
                   "Error, read com port failed."},
        ResultCase{"StartNotWritten", 100, [](auto &, auto &t) { t.FailNextWrite(); }, 2, 0, nullptr},
        ResultCase{"AckNotWritten", 100,
                   [](auto &f, auto &t) { f.onReply = [&t](unsigned n) { if (n == 1) t.FailNextWrite(); }; }, 255, 4,
                   "Failed to receive ACK"},
        ResultCase{"SectorNotWritten", 100,
                   [](auto &f, auto &t) { f.onFrame = [&t](unsigned n) { if (n == 2) t.FailNextWrite(); }; }, 255, 4,
                   "Error, SendSectorEx failed."},
        ResultCase{"FinalAckNotWritten", 100,
                   [](auto &f, auto &t) { f.onReply = [&t](unsigned n) { if (n == 2) t.FailNextWrite(); }; }, 2, 0,
                   nullptr}),
    [](const auto &info) { return info.param.name; });

TEST_F(FlashResultTest, NoMemoryForTheSector) {
    // The hook answers true for any size, so every allocation the loader makes through it fails.
    kestrant::testing::SetAllocationFailure([](size_t) { return true; });
    const std::string file = File("image.bin", Pattern(100, 1));
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), 2, 0), 9);
    EXPECT_TRUE(log_.Has(4, Kestrant("Error, failed to allocate memory.")));
    // The host stopped mid-exchange, so the phone is told to wait for a fresh request before the
    // next call.
    phone_->Abort();
    // FlashBuffer returns 9 under the same hook even with a null buffer.
    EXPECT_EQ(loader_->FlashBuffer(nullptr, MakeDescriptor("boot", "0", "0", ""), 100, 10), 9);
}

TEST_F(FlashResultTest, ImageBeyondThirtyTwoBitsIsRefusedBeforeAnythingIsSent) {
    const std::string path = PathOf("huge.bin");
    { std::ofstream out(path, std::ios::binary); }
    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 1);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("big", "0", "0", path), 2, 0), 4);
    std::vector<unsigned char> buffer(16);
    // The buffer holds only 16 bytes, yet the size passed is 2^32, so the refusal must come before
    // any byte of it is read.
    EXPECT_EQ(loader_->FlashBuffer(buffer.data(), MakeDescriptor("big", "0", "0", ""), uint64_t{1} << 32, 2),
              4);
    // Neither call may put a frame on the wire.
    EXPECT_TRUE(phone_->Frames().empty());
}

// No phone is published, so the loader is still created but holds no port. Flash, CleanWholeFlash
// and USBDownloadKeyBox each return 1.
TEST(FlashWithoutPort, EveryExchangeEndsAtItsFirstWrite) {
    RecordingLogger log;
    Port::PortSetting setting;
    setting.portNumber = 9;
    setting.portKind = Port::kKindCom;
    vrdn::testing::TempDir dir;
    // The COM directory is an empty temporary folder, so nothing answers as COM9.
    vrdn::testing::ScopedEnv com("VRDN_COM_DIR", dir.Path().string());
    auto *loader = dynamic_cast<VrdnKestrant *>(LoaderManager::GetVrdnKestrant(setting, &log, kKestrantMode));
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(log.Has(5, "[Port9]Kestrant->Failed at PortManager::GetPort")) << log.Dump();
    const std::string file = dir.WriteFile("image.bin", "abc").string();
    EXPECT_EQ(loader->Flash(MakeDescriptor("boot", "0", "0", file), 2, 0), 1);
    EXPECT_EQ(loader->CleanWholeFlash(), 1);
    EXPECT_EQ(loader->USBDownloadKeyBox(reinterpret_cast<const unsigned char *>("0123456789abcdef"), 0), 1);
    // No fixture destructor runs here, so the loader is released by hand.
    LoaderManager::ReleaseAllLoaders();
}

} // namespace
} // namespace kestrant_test
