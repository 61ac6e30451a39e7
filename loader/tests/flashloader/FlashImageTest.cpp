// Images written through Flash to the phone simulated on a pty-backed COM
// port, and read back with Capture.

#include "FlashLoaderFixture.h"
#include "phonesim/FlashLoaderCodes.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::FlashLoaderFaults;
using vrdn::phonesim::FlashLoaderSettings;
using vrdn::phonesim::SumWord;
namespace fl = vrdn::phonesim::flashloader;

// First address past 32 bits; the tests expect the sector form from here on.
constexpr uint64_t k4GiB = uint64_t{1} << 32;

// Fixture for the flash-loader phone. ReadBack drives Capture so that an image can be compared
// byte for byte with what was written.
class FlashImageTest : public KestrantTest {
protected:
    // Reads [address, address + size) back into a fresh backup file.
    std::string ReadBack(uint64_t address, uint64_t size, const std::string &name = "back.bin") {
        char start[32];
        // The descriptor takes its start as text, so the address is formatted as 0x-prefixed hex.
        // Its size text is "0", and the length is passed to Capture instead.
        std::snprintf(start, sizeof start, "0x%llx", static_cast<unsigned long long>(address));
        const Descriptor descriptor = MakeDescriptor("userdata", start, "0", "", PathOf(name));
        EXPECT_EQ(loader_->Capture(descriptor, size, 0), 0);
        Settle();
        return Read(PathOf(name));
    }
};

// kind is the image type given to Flash; flags is what the phone must see on the resulting
// transfer.
struct KindCase {
    const char *name;
    int kind;
    uint8_t flags;
};

inline void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

class RawKinds : public FlashImageTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(RawKinds, ReachThePhoneWithTheirFlagsAndReadBackIdentical) {
    // 0x84000 + 4097 bytes make one full 0x84000 sector and a short one of 4097, matching the
    // sectors check below.
    const std::string image = Pattern(0x84000 + 4097, 5);
    const std::string file = File("image.bin", image);
    // The file is also given as the fifth field, so kind 11, which reads that path, gets the same
    // image.
    const Descriptor descriptor = MakeDescriptor("system", "0x100000", "0x200000", file, file);
    EXPECT_EQ(loader_->Flash(descriptor, GetParam().kind, 1), 0);
    Settle();
    ExpectClean();
    const auto transfers = phone_->Transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].flags, GetParam().flags);
    EXPECT_EQ(transfers[0].size, image.size()) << "the file's length, not the size argument";
    EXPECT_EQ(transfers[0].sectors, (std::vector<uint32_t>{0x84000, 4097}));
    EXPECT_TRUE(transfers[0].finished);
    EXPECT_EQ(ReadBack(0x100000, image.size()), image);
    ExpectClean();
}

// Kinds 2, 3 and 8 keep their own number as flags. Kind 11 goes out with 3, and 12 on patterned
// data is handled as raw with flags 2.
INSTANTIATE_TEST_SUITE_P(Flash, RawKinds,
                         ::testing::Values(KindCase{"Raw2", 2, 2}, KindCase{"Raw3", 3, 3},
                                           KindCase{"Raw8", 8, 8}, KindCase{"Backup", 11, 3},
                                           KindCase{"UnknownRaw", 12, 2}),
                         [](const auto &info) { return info.param.name; });

TEST_F(FlashImageTest, LogsTheDownloadSteps) {
    const std::string file = File("image.bin", Pattern(1000, 1));
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0x2000", "0", file), 2, 0), 0);
    // The logged sector size, 0x3e8, equals the 1000-byte length of the file.
    for (const char *text :
         {"Updater: Entering Flash", "Updater: begin address: 0x2000, size: 0x0.",
          "Updater: Sending FP_StartReqEx.", "Updater: FP_ImageOK received.",
          "Updater: sector size = 0x000003e8", "Updater: Send FP_ImageOK_ACK",
          "Updater: sending the image data", "Updater: Received FP_Finished", "Updater: FP_Finished end."})
        EXPECT_TRUE(log_.Has(1, Kestrant(text))) << text << "\n" << log_.Dump();
    EXPECT_TRUE(log_.Has(2, Kestrant("Updater: Image Type: 2")));
}

// bytes is the file content flashed as kind 12. result, severity and text are the expected return
// and one log line at that severity.
struct UnknownCase {
    const char *name;
    std::string bytes;
    int result;
    int severity;
    const char *text;
};

inline void PrintTo(const UnknownCase &c, std::ostream *os) { *os << c.name; }

class UnknownKind : public FlashImageTest, public ::testing::WithParamInterface<UnknownCase> {};

// Kind 12 makes the loader inspect the file's header; whatever it decides, no frame may reach the
// phone.
TEST_P(UnknownKind, HeaderTestDecidesAndSendsNothing) {
    const UnknownCase &c = GetParam();
    const std::string file = File("image.bin", c.bytes);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), 12, 0), c.result);
    EXPECT_TRUE(log_.Has(c.severity, Kestrant(c.text))) << log_.Dump();
    EXPECT_TRUE(phone_->Frames().empty());
    ExpectClean();
}

// An empty file returns 0 with its type logged as unknown. A header the loader logs as WinMobile
// is refused with 6. The two headers that need start/length words give 6 when no word, or only one
// four-byte word, follows.
INSTANTIATE_TEST_SUITE_P(
    Flash, UnknownKind,
    ::testing::Values(UnknownCase{"Empty", "", 0, 2, "Error, Unable to read image signature.\r\n"},
                      UnknownCase{"EmptyIsUnknown", "", 0, 1, "Updater: Image Type: Unknown."},
                      UnknownCase{"WinMobile", std::string("B000FF\n\0\0\0\0\0\0\0\0", 15), 6, 2,
                                  "WinMobile bin file format\n"},
                      UnknownCase{"WinMobileRefused", std::string("B000FF\n\0\0\0\0\0\0\0\0", 15), 6, 1,
                                  "Updater: Error, Invalid image type."},
                      UnknownCase{"NucleusWithoutWords", "B100FF\n", 6, 2,
                                  "Error, Unable to read image start/length\r\n"},
                      UnknownCase{"FfsWithOneWord", std::string("B200FF\n\1\0\0\0", 11), 6, 4,
                                  "Error, Unable to read image start/length\r\n"}),
    [](const auto &info) { return info.param.name; });

class RefusedKinds : public FlashImageTest, public ::testing::WithParamInterface<int> {};

// Kinds other than those accepted in RawKinds (2, 3, 8, 11 and 12) are refused with 6 before any
// frame is sent, and negative kinds are refused the same way.
TEST_P(RefusedKinds, GiveSixAndSendNothing) {
    const std::string file = File("image.bin", Pattern(100, 1));
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), GetParam(), 0), 6);
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: Error, Invalid image type.")));
    EXPECT_TRUE(phone_->Frames().empty());
}

INSTANTIATE_TEST_SUITE_P(Flash, RefusedKinds, ::testing::Values(0, 5, 6, 7, 10, 13, 99, -1));

// Kind 11 opens the backup path (the fifth field) rather than the file, so each missing path gives
// 5 and is named in the log.
TEST_F(FlashImageTest, MissingFileGivesFive) {
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", PathOf("none.bin")), 2, 0), 5);
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to open file " + PathOf("none.bin") + " for read.")));
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", "", PathOf("none.bak")), 11, 0), 5);
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to open file " + PathOf("none.bak") + " for read.")));
    EXPECT_TRUE(phone_->Frames().empty());
}

// The job reads the same texts to log and read back: a text that is not
// wholly a 64-bit number must not send the phone to some other address.
class NumberlessTexts : public FlashImageTest, public ::testing::WithParamInterface<const char *> {};

// Flash, FlashBuffer, CleanFlash (through either start or size), CaptureDescriptor and Capture
// each return 6 for the text. None sends a frame, and Capture must not create its output file.
TEST_P(NumberlessTexts, AreRefusedBeforeAnythingIsSent) {
    const std::string file = File("image.bin", Pattern(100, 1));
    const std::string text = GetParam();
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", text, "0", file), 2, 0), 6);
    EXPECT_TRUE(log_.Has(4, Kestrant("Invalid number " + text + " in the profile."))) << log_.Dump();
    unsigned char buffer[16] = {};
    EXPECT_EQ(loader_->FlashBuffer(buffer, MakeDescriptor("boot", text, "0", ""), sizeof buffer, 2), 6);
    EXPECT_EQ(loader_->CleanFlash(MakeDescriptor("boot", text, "0x1000", "")), 6);
    EXPECT_EQ(loader_->CleanFlash(MakeDescriptor("boot", "0x1000", text, "")), 6);
    EXPECT_EQ(loader_->CaptureDescriptor(buffer, MakeDescriptor("boot", text, "0", ""), sizeof buffer), 6);
    EXPECT_EQ(loader_->Capture(MakeDescriptor("boot", text, "0", "", PathOf("back.bin")), 16, 0), 6);
    EXPECT_FALSE(std::filesystem::exists(PathOf("back.bin")));
    EXPECT_TRUE(phone_->Frames().empty());
    ExpectClean();
}

// The texts include a sign, a leading space, seventeen hex digits (beyond 64 bits), a non-hex
// digit, a bare prefix and an empty text.
INSTANTIATE_TEST_SUITE_P(Flash, NumberlessTexts,
                         ::testing::Values("+0x1000", "-0x1000", " -1", "0x10000000000001000",
                                           "11112222333344445", "0x12g4", "zz", "0x", ""));

// At 0x100000000 the first frame id is 0xBBF4, and its first parameter is 0x800000, the address
// divided by 512. The read-back of that image must also use the sector form.
TEST_F(FlashImageTest, SectorFormFromFourGib) {
    const std::string image = Pattern(3000, 9);
    const std::string file = File("image.bin", image);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("high", "0x100000000", "0", file), 2, 0), 0);
    Settle();
    const auto frames = phone_->Frames();
    ASSERT_GE(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 0xBBF4) << "the bytes F4 BB";
    EXPECT_EQ(frames[0].params[0], 0x800000u);
    EXPECT_EQ(ReadBack(k4GiB, image.size()), image);
    EXPECT_TRUE(phone_->Uploads().at(0).sectorForm);

    // Just below 4 GiB the plain ids carry the byte address.
    EXPECT_EQ(loader_->Flash(MakeDescriptor("edge", "0xFFFFFFFF", "0", file), 2, 0), 0);
    Settle();
    const auto transfers = phone_->Transfers();
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_TRUE(transfers[0].sectorForm);
    EXPECT_FALSE(transfers[1].sectorForm);
    // The first transfer is the sector-form one from above; the second, at 0xFFFFFFFF, must be
    // plain.
    EXPECT_EQ(transfers[1].address, 0xFFFFFFFFu);
    EXPECT_EQ(phone_->ReadMemory(0xFFFFFFFF, image.size()), AsVector(image));

    // A read-back across 4 GiB: its pieces from 4 GiB on go in 512-byte units.
    const std::vector<uint8_t> flash = phone_->ReadMemory(0xFFFFFE00, 0x1000);
    EXPECT_EQ(ReadBack(0xFFFFFE00, 0x1000, "edge.bin"), std::string(flash.begin(), flash.end()));
    const auto uploads = phone_->Uploads();
    // The earlier read-back left three uploads and this one adds four. The piece at index 3 is
    // plain, while the one at index 4 starts at byte 0x100000200 in sector form.
    ASSERT_EQ(uploads.size(), 3u + 4u);
    EXPECT_FALSE(uploads[3].sectorForm);
    EXPECT_TRUE(uploads[4].sectorForm);
    EXPECT_EQ(uploads[4].address, 0x100000200u);
    ExpectClean();
}

TEST_F(FlashImageTest, PiecesOfSixtyFourKibWithOneProgressCallEach) {
    struct Case {
        size_t size;
        std::vector<unsigned> calls;
    };
    // Progress comes once per 64 KiB piece and once more for a short last piece: 65537 bytes give
    // 65536 then 1, and 3 bytes give 3.
    for (const Case &c : {Case{65536, {65536}}, Case{65537, {65536, 1}}, Case{3, {3}}}) {
        ProgressCalls().clear();
        const std::string file = File("image.bin", Pattern(c.size, 2));
        EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), 2, 0), 0);
        EXPECT_EQ(ProgressCalls(), c.calls) << c.size;
    }
    // With the handler cleared, a 70000-byte image flashes without any progress call.
    loader_->RegisterUpdateProgressEventHandler(nullptr);
    ProgressCalls().clear();
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", File("image.bin", Pattern(70000, 2))), 2, 0),
              0);
    EXPECT_TRUE(ProgressCalls().empty());
    Settle();
    ExpectClean();
}

TEST_F(FlashImageTest, TheHostsSumsAreThePhones) {
    struct Case {
        std::string first;
        const char *line;
    };
    // Each expected sum matches the low eight bits of the byte sum: 0x61+0x62+0x63 = 0x126 gives
    // 0x26, 5 × 0xFF = 0x4FB gives 0xfb, and 16 × 0xFF = 0xFF0 gives 0xf0.
    const Case cases[] = {{"abc", "recv_chksum = 0x26, checksum = 0x26"},
                          {std::string(5, '\xFF'), "recv_chksum = 0xfb, checksum = 0xfb"},
                          {std::string(16, '\xFF'), "recv_chksum = 0xf0, checksum = 0xf0"}};
    for (const Case &c : cases) {
        FlashLoaderFaults faults;
        // The phone first asks for a sector exactly as long as c.first, so the logged sums cover
        // only those bytes and "tail" follows later.
        faults.sectors = {{static_cast<uint32_t>(c.first.size()), SumWord::Correct}};
        phone_->SetFaults(faults);
        const std::string file = File("image.bin", c.first + "tail");
        EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), 2, 0), 0);
        EXPECT_TRUE(log_.Has(1, Kestrant(c.line))) << log_.Dump();
        Settle();
    }
    ExpectClean();
}

// With skipChecksums set, the loader logs Skip Checksum and still returns 0 although the phone's
// finished word is wrong. 0x84000 × 2 + 1 bytes make three sectors, and three FP_FinishedAck_More
// lines are expected.
TEST_F(FlashImageTest, SkipMarkerOnlyInTheFirstRequest) {
    FlashLoaderSettings settings;
    settings.skipChecksums = true;
    phone_->SetSettings(settings);
    FlashLoaderFaults faults;
    faults.finishedWord = SumWord::Wrong;
    phone_->SetFaults(faults);
    const std::string file = File("image.bin", Pattern(0x84000 * 2 + 1, 3));
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), 2, 0), 0);
    Settle();
    EXPECT_TRUE(log_.Has(1, Kestrant("Skip Checksum")));
    EXPECT_EQ(log_.Count(Kestrant("Updater: Send FP_FinishedAck_More")), 3u);
    ExpectClean();

    // Without the setting, a skip marker that arrives only in the second request is not honoured:
    // the sums are compared, Checksum Error is logged and Flash gives 11.
    phone_->SetSettings({});
    faults = {};
    faults.sectors = {{std::nullopt, SumWord::Correct}, {std::nullopt, SumWord::SkipMarker}};
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", file), 2, 0), 11);
    EXPECT_TRUE(log_.Contains("recv_chksum = 0x76540001, checksum = 0x"));
    EXPECT_TRUE(log_.Has(1, Kestrant("Checksum Error")));
}

// 70000 bytes land at 0x300000, with progress for one 64 KiB piece and then the 4464-byte rest;
// the logged size 0x11170 is 70000.
TEST_F(FlashImageTest, BufferAndZeroDownloads) {
    std::string data = Pattern(70000, 4);
    const Descriptor descriptor = MakeDescriptor("misc", "0x300000", "0", "");
    EXPECT_EQ(
        loader_->FlashBuffer(reinterpret_cast<unsigned char *>(data.data()), descriptor, data.size(), 2), 0);
    Settle();
    EXPECT_EQ(phone_->ReadMemory(0x300000, data.size()), AsVector(data));
    EXPECT_EQ(ProgressCalls(), (std::vector<unsigned>{65536, 70000 - 65536}));
    EXPECT_TRUE(log_.Has(2, Kestrant("FlashBuffer: startAddress0x300000.")));
    EXPECT_TRUE(log_.Has(2, Kestrant("DownloadBuffer: begin address: 0x300000, size: 0x11170.")));

    ProgressCalls().clear();
    // A null buffer with kind 10 downloads 0x1000 zero bytes with flags 2 and no progress. The
    // byte just after the range keeps the earlier data.
    EXPECT_EQ(loader_->FlashBuffer(nullptr, descriptor, 0x1000, 10), 0);
    Settle();
    EXPECT_EQ(phone_->ReadMemory(0x300000, 0x1000), std::vector<uint8_t>(0x1000, 0));
    EXPECT_EQ(phone_->ReadMemory(0x301000, 4), AsVector(data.substr(0x1000, 4)));
    EXPECT_TRUE(ProgressCalls().empty());
    EXPECT_TRUE(log_.Has(2, Kestrant("DownloadBuffer: Filling zero data.")));
    EXPECT_EQ(phone_->Transfers().back().flags, 2);

    // A null buffer with kind 2 instead gives 8.
    EXPECT_EQ(loader_->FlashBuffer(nullptr, descriptor, 10, 2), 8);
    ExpectClean();
}

TEST_F(FlashImageTest, BufferSectorsOfChangingSizeFollowOnInTheBuffer) {
    // A buffer download keeps its own place: each sector starts where the
    // last one ended, whatever size the phone asks for, and the last is short.
    FlashLoaderFaults faults;
    // The three fault sizes cover 0x4800 of the 0x5005 bytes, and the fourth sector carries the
    // remaining 0x805.
    faults.sectors = {{0x1000, SumWord::Correct}, {0x3000, SumWord::Correct}, {0x800, SumWord::Correct}};
    phone_->SetFaults(faults);
    std::string data = Pattern(0x5000 + 5, 12);
    EXPECT_EQ(loader_->FlashBuffer(reinterpret_cast<unsigned char *>(data.data()),
                                   MakeDescriptor("misc", "0x200000", "0", ""), data.size(), 2),
              0);
    Settle();
    ASSERT_EQ(phone_->Transfers().size(), 1u);
    EXPECT_EQ(phone_->Transfers()[0].sectors, (std::vector<uint32_t>{0x1000, 0x3000, 0x800, 0x805}));
    EXPECT_EQ(phone_->ReadMemory(0x200000, data.size()), AsVector(data));
    ExpectClean();
}

TEST_F(FlashImageTest, AFirstSmallSectorDoesNotSizeTheBuffer) {
    FlashLoaderFaults faults;
    // A first sector of only 16 bytes, followed by one of 0x84000, must still deliver the whole
    // 0x84010-byte image intact.
    faults.sectors = {{16, SumWord::Correct}, {0x84000, SumWord::Correct}};
    phone_->SetFaults(faults);
    const std::string image = Pattern(0x84000 + 16, 6);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", File("image.bin", image)), 2, 0), 0);
    Settle();
    EXPECT_EQ(phone_->ReadMemory(0, image.size()), AsVector(image));
    ExpectClean();
}

TEST_F(FlashImageTest, SectorsOfChangingSizeEachComeFromTheirPlaceInTheFile) {
    // The next sector is read while the phone takes in the last one, at the
    // last one's size; a phone that asks for another size must still get the
    // bytes that follow, and the end of the file must not be read as a sector.
    FlashLoaderFaults faults;
    // The five listed sizes add up to 0x6000. The next sector is 0x84000 and the final one is the
    // 7 bytes left, with no failed fread logged at the end of the file.
    faults.sectors = {{0x1000, SumWord::Correct},
                      {0x1000, SumWord::Correct},
                      {0x3000, SumWord::Correct},
                      {0x800, SumWord::Correct},
                      {0x800, SumWord::Correct}};
    phone_->SetFaults(faults);
    const std::string image = Pattern(0x6000 + 0x84000 + 7, 8);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0x40000", "0", File("image.bin", image)), 2, 0), 0);
    Settle();
    ASSERT_EQ(phone_->Transfers().size(), 1u);
    EXPECT_EQ(phone_->Transfers()[0].sectors,
              (std::vector<uint32_t>{0x1000, 0x1000, 0x3000, 0x800, 0x800, 0x84000, 7}));
    EXPECT_EQ(phone_->ReadMemory(0x40000, image.size()), AsVector(image));
    EXPECT_FALSE(log_.Contains("fread failed")) << log_.Dump();
    ExpectClean();
}

} // namespace
} // namespace kestrant_test
