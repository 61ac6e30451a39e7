// Nucleus bin and Nucleus FFS files: whole records in batches, stored by the
// phone at their own addresses.

#include "FlashLoaderFixture.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "phonesim/FlashLoaderCodes.h"

namespace kestrant_test {
namespace {

using vrdn::flashimage::FileKind;
using vrdn::flashimage::testing::FlashImageBuilder;
using vrdn::phonesim::FlashLoaderFaults;
using vrdn::phonesim::FlashLoaderSettings;
using vrdn::phonesim::SumWord;

class RecordDownloadTest : public KestrantTest {
protected:
    // The second argument 12 is what these tests pass for record files. Afterwards the phone is
    // settled on success or aborted on failure, so the next call finds it waiting for a request.
    int FlashFile(const std::string &bytes) {
        const int result =
            loader_->Flash(MakeDescriptor("nucleus", "0", "0", File("nucleus.bin", bytes)), 12, 0);
        SettleAfter(result);
        return result;
    }
    // Sets how many bytes per batch the phone asks for.
    void TransferSize(uint32_t bytes) {
        FlashLoaderSettings settings;
        settings.recordTransferSize = bytes;
        phone_->SetSettings(settings);
    }
};

// count records of dataLength bytes at 0x1000 steps from base.
FlashImageBuilder &Records(FlashImageBuilder &builder, uint32_t count, uint32_t dataLength, uint32_t base,
                           unsigned seed) {
    // Record i goes to base + i × 0x1000, with properties 0x10 + i and data Pattern(dataLength,
    // seed + i), so each record's content is distinct and checkable.
    for (uint32_t i = 0; i < count; ++i)
        builder.Record(base + i * 0x1000, dataLength, 0x10 + i, Pattern(dataLength, seed + i));
    return builder;
}

TEST_F(RecordDownloadTest, ThreeNucleusRecordsInBatchesOfTwo) {
    // Each record travels as its 0x100 data bytes plus a 0xC header: 0x10C bytes.
    TransferSize(0x300);
    FlashImageBuilder builder(FileKind::Nucleus);
    builder.Words(3, 0);
    EXPECT_EQ(FlashFile(Records(builder, 3, 0x100, 0x10000, 1).Bytes()), 0);
    ExpectClean();
    const auto frames = phone_->Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].id, 0xF4);
    EXPECT_EQ(frames[0].flags, 1);
    // The start frame carries the record count 3 and the total wire size 3 × 0x10C = 0x324.
    EXPECT_EQ(frames[0].params, (std::vector<uint32_t>{3, 0x324}));
    // The first batch of 0x300 holds 2 × 0x10C = 0x218 bytes of records, padded with 0x300 − 0x218
    // = 0xE8 zeros. The second batch of 0x10C carries the last record.
    EXPECT_EQ(phone_->Transfers().at(0).sectors, (std::vector<uint32_t>{0x300, 0x10C}))
        << "two records and 0xE8 zero bytes, then the last";
    const auto records = phone_->Records();
    ASSERT_EQ(records.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].address, 0x10000 + i * 0x1000);
        EXPECT_EQ(records[i].properties, 0x10 + i);
        EXPECT_EQ(phone_->ReadMemory(records[i].address, 0x100), AsVector(Pattern(0x100, 1 + i)));
    }
    // These are exact texts, spelled just as the loader logs them.
    EXPECT_TRUE(log_.Has(2, Kestrant("Nucles bin file format\n")));
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: Image Type: NUCLES Bin file")));
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: rec_addr: 0x00010000, size = 0x100, prop=0x10")));
    EXPECT_TRUE(log_.Has(1, Kestrant("transfer size = 0x00000300, record count = 2\n")));
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: Total 3 records downloaded.")));
}

// The file kind, and how many Nucleus and WinMobile records the file holds.
struct FileCase {
    const char *name;
    FileKind kind;
    uint32_t nucleus;
    uint32_t winMobile;
};

inline void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

class RecordFiles : public RecordDownloadTest, public ::testing::WithParamInterface<FileCase> {};

// The phone reports Nucleus records first, in group 1, then WinMobile records in group 0. Each
// record's bytes must match its seed.
TEST_P(RecordFiles, EveryRecordLandsAtItsAddress) {
    const FileCase &c = GetParam();
    FlashImageBuilder builder(c.kind);
    builder.Words(c.nucleus, c.winMobile);
    // Nucleus records go from 0x100000 with 0x20 bytes; WinMobile records go from 0x200000 with
    // 0x40 bytes, so the two groups never overlap.
    Records(builder, c.nucleus, 0x20, 0x100000, 1);
    Records(builder, c.winMobile, 0x40, 0x200000, 50);
    EXPECT_EQ(FlashFile(builder.Bytes()), 0);
    ExpectClean();
    const auto records = phone_->Records();
    ASSERT_EQ(records.size(), c.nucleus + c.winMobile);
    for (uint32_t i = 0; i < c.nucleus; ++i) {
        EXPECT_EQ(records[i].group, 1);
        EXPECT_EQ(records[i].data, AsVector(Pattern(0x20, 1 + i)));
    }
    for (uint32_t i = 0; i < c.winMobile; ++i) {
        const auto &record = records[c.nucleus + i];
        EXPECT_EQ(record.group, 0);
        EXPECT_EQ(record.address, 0x200000 + i * 0x1000);
        EXPECT_EQ(phone_->ReadMemory(record.address, 0x40), AsVector(Pattern(0x40, 50 + i)));
    }
    const auto frames = phone_->Frames();
    if (c.winMobile) {
        EXPECT_TRUE(log_.Has(1, Kestrant("Updater: WinMobile record represent!\n")));
        bool restarted = false;
        // A WinMobile record is 0x40 + 0xC = 0x4C bytes on the wire. The download must restart
        // after a 0x35 frame with a start frame of flags 0. For three records its parameters are
        // {3, 0xE4}.
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            restarted |= frames[i].id == 0x35 && frames[i + 1].id == 0xF4 && frames[i + 1].flags == 0 &&
                         frames[i + 1].params == std::vector<uint32_t>{c.winMobile, c.winMobile * 0x4C};
        EXPECT_TRUE(restarted);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RecordFiles,
                         ::testing::Values(FileCase{"Nucleus", FileKind::Nucleus, 2, 0},
                                           FileCase{"NucleusWinMobile", FileKind::Nucleus, 2, 1},
                                           FileCase{"Ffs", FileKind::NucleusFfs, 3, 0},
                                           FileCase{"FfsWinMobile", FileKind::NucleusFfs, 1, 3}),
                         [](const auto &info) { return info.param.name; });

TEST_F(RecordDownloadTest, WinMobileHeaderIsReadBehindTheNucleusRecords) {
    // 15 + 2 x 0x2C = 103: the WinMobile record's header.
    FlashImageBuilder builder(FileKind::Nucleus);
    builder.Words(2, 1);
    Records(builder, 2, 0x20, 0, 1);
    const std::string bytes = Records(builder, 1, 0x40, 0x8000, 9).Bytes();
    // Bytes 103 and 104 are 0x00 and 0x80, the low bytes of the WinMobile address 0x8000 in
    // little-endian order. This pins where that record's header begins.
    ASSERT_EQ(static_cast<uint8_t>(bytes[103]), 0x00);
    ASSERT_EQ(static_cast<uint8_t>(bytes[104]), 0x80);
    EXPECT_EQ(FlashFile(bytes), 0);
    // The download must run to its last frame, id 0xF1, instead of stopping at the Nucleus
    // records.
    EXPECT_EQ(phone_->Frames().back().id, 0xF1);
}

TEST_F(RecordDownloadTest, RecordsShorterThanABlockAreReadWhole) {
    // Four records of 0x30 bytes each must all arrive.
    EXPECT_EQ(FlashFile(vrdn::flashimage::testing::ShortRecordNucleusFile(4, 0x30)), 0);
    ExpectClean();
    EXPECT_EQ(phone_->Records().size(), 4u);
}

struct RecordResult {
    const char *name;
    std::function<void(FlashLoaderFaults &)> arm;
    int result;
};

inline void PrintTo(const RecordResult &c, std::ostream *os) { *os << c.name; }

class RecordResults : public RecordDownloadTest, public ::testing::WithParamInterface<RecordResult> {};

TEST_P(RecordResults, Result) {
    // 0x2C = 0x20 data + 0xC header, so each batch holds one record and the three records need
    // three batches.
    TransferSize(0x2C);
    FlashLoaderFaults faults;
    GetParam().arm(faults);
    phone_->SetFaults(faults);
    FlashImageBuilder builder(FileKind::Nucleus);
    builder.Words(3, 0);
    EXPECT_EQ(FlashFile(Records(builder, 3, 0x20, 0, 1).Bytes()), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecordResults,
    ::testing::Values(
        RecordResult{"FiveUnexpected",
                     [](auto &f) {
                         // The noise map holds unexpected codes per reply, two at reply 0 and
                         // three at reply 2. These five codes in total are skipped and the
                         // download still returns 0.
                         f.noise = {{0, {0x77, 0x77}}, {2, {0x2B, 0x2C, 0x28}}};
                     },
                     0},
        RecordResult{"SixUnexpected",
                     [](auto &f) {
                         // One more code, six in all, and the download fails with 3.
                         f.noise = {{0, {0x77, 0x77}}, {2, {0x2B, 0x2C, 0x28, 0x77}}};
                     },
                     3},
        RecordResult{"SixInARow",
                     [](auto &f) {
                         // Six unexpected codes at a single reply fail the same way as six spread
                         // out.
                         f.noise = {{1, {1, 2, 3, 4, 5, 6}}};
                     },
                     3},
        RecordResult{"WrongSumAtImageOk",
                     [](auto &f) {
                         f.sectors = {{std::nullopt, SumWord::Correct}, {std::nullopt, SumWord::Wrong}};
                     },
                     11},
        RecordResult{"WrongSumAtFinished", [](auto &f) { f.finishedWord = SumWord::Wrong; }, 11},
        RecordResult{"GrowingTransfers",
                     [](auto &f) {
                         // A later batch may be larger than the first: 0x2C, then 0x58 for two
                         // records.
                         f.sectors = {{0x2Cu, SumWord::Correct}, {0x58u, SumWord::Correct}};
                     },
                     0},
        RecordResult{"TransferAboveLargest",
                     [](auto &f) {
                         // Batch sizes follow the same limit as sectors: 0x84001 is refused with
                         // 4, and 0 likewise.
                         f.sectors = {{0x84001u, SumWord::Correct}};
                     },
                     4},
        RecordResult{"TransferZero",
                     [](auto &f) {
                         f.sectors = {{0u, SumWord::Correct}};
                     },
                     4},
        RecordResult{"SilentAfterABatch", [](auto &f) { f.silentAfterReplies = 1u; }, 3},
        RecordResult{"RecordsBeyondTheFile",
                     [](auto &f) {
                         // 0x2C × 4 asks for four records from a file that holds three, so the
                         // file read fails with 6.
                         f.sectors = {{0x2C * 4u, SumWord::Correct}};
                     },
                     6}),
    [](const auto &info) { return info.param.name; });

// Each file declares more records than it holds: one with none, one Nucleus and one WinMobile with
// only the Nucleus record, three with two. Every case returns 6.
TEST_F(RecordDownloadTest, FileFaults) {
    struct Case {
        const char *name;
        std::string bytes;
        int result;
        const char *text;
    };
    FlashImageBuilder nothing(FileKind::Nucleus);
    nothing.Words(1, 0);
    FlashImageBuilder noWinMobile(FileKind::Nucleus);
    noWinMobile.Words(1, 1);
    Records(noWinMobile, 1, 0x20, 0, 1);
    FlashImageBuilder missing(FileKind::Nucleus);
    missing.Words(3, 0);
    Records(missing, 2, 0x20, 0, 1);
    const Case cases[] = {
        {"no record", nothing.Bytes(), 6, "Failed to read the bin file."},
        {"no WinMobile record", noWinMobile.Bytes(), 6, "Ailed to read the bin file."},
        {"a record missing", missing.Bytes(), 6, "Error, Failed to read the record header."},
    };
    for (const Case &c : cases) {
        // The previous case may have left the phone mid-exchange, so it is reset before each run.
        phone_->Abort();
        EXPECT_EQ(FlashFile(c.bytes), c.result) << c.name;
        // Contains matches a substring, so each text only has to occur inside some logged line.
        EXPECT_TRUE(log_.Contains(c.text)) << c.name;
    }
}

TEST_F(RecordDownloadTest, TotalsBeyondThirtyTwoBitsAreRefused) {
    FlashImageBuilder builder(FileKind::Nucleus);
    // Counted at 0x10004 + 0xC bytes each, 0x10000 records would make 0x100100000 bytes, which is
    // beyond 32 bits. The call returns 4 before any frame is sent.
    builder.Words(0x10000, 0);
    builder.Record(0, 0x10004, 0, "", 0);
    EXPECT_EQ(FlashFile(builder.Bytes()), 4);
    EXPECT_TRUE(phone_->Frames().empty());
}

TEST_F(RecordDownloadTest, NoMemoryForTheBatch) {
    kestrant::testing::SetAllocationFailure([](size_t) { return true; });
    FlashImageBuilder builder(FileKind::Nucleus);
    builder.Words(1, 0);
    EXPECT_EQ(FlashFile(Records(builder, 1, 0x20, 0, 1).Bytes()), 9);
    // Here the allocation error is logged at severity 1, where the sector download logs the same
    // text at 4.
    EXPECT_TRUE(log_.Has(1, Kestrant("Error, failed to allocate memory.")));
}

} // namespace
} // namespace kestrant_test
