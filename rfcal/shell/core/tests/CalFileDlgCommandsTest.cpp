/*
 * Tests the dialog's conversion, zeroing and field-store commands on temporary files whose byte
 * count picks the version. A recording view logs each count change and each displayed feedback.
 * Snapshot captures everything a refused command must leave alone, so refusals and no-op stores
 * are checked by comparing snapshots taken before and after.
 */
#include "RecordingView.h"

#include "rfcal/CalFileDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace rfcal {
namespace {

using testing::PatternBytes;
using testing::RecordingView;
using vrdn::testing::TempDir;

const std::string kNewRecord = "Done, displaying corresponding new RF file....";
const std::string kNothingLoaded = "Forgot to open a file now have you?\nGo on, open a file first!!";
const std::string kRefuse12 = "Convert only RF version 1 -> RF version 2.\nFirst open a version 1 RF file!";
const std::string kRefuse23 =
    "Conversion only RF version 2 -> RF version 3.\nEither open a version 2 RF file, or "
    "convert a version 1 file to version 2!";
const std::string kRefuse35 = "Conversion only RF version 3 -> RF version 5!\n";
const std::string kRefuse56 = "Conversion only RF version 5 -> RF version 6!\n";

// The file name includes the size, and the seed varies the pattern, so two reads in one test load
// different bytes.
void Read(CalFileDlg &dlg, const TempDir &dir, std::size_t size, unsigned seed = 1) {
    dlg.filePath = dir.WriteFile("f" + std::to_string(size) + ".bin", PatternBytes(size, seed)).string();
    ASSERT_TRUE(dlg.ReadRfFile());
}

// Everything a refused command must leave as it was.
struct Snapshot {
    // Entries are compared by count only; the six record images are compared whole.
    explicit Snapshot(const CalFileDlg &d)
        : code(d.RfVersionCode), entries(d.fieldEntries.size()), dump(d.textDump),
          v1(d.sNewCalibMeasVer1.bytes), v2(d.sNewCalibMeasVer2.bytes), v3(d.sNewCalibMeasVer3.bytes),
          v5(d.sNewCalibMeasVer5.bytes), v6(d.sNewCalibMeasVer6.bytes), v7(d.sNewCalibMeasVer7.bytes) {}
    bool operator==(const Snapshot &) const = default;
    int code;
    std::size_t entries;
    std::string dump;
    decltype(CalibMeasVer1::bytes) v1;
    decltype(CalibMeasVer2::bytes) v2;
    decltype(CalibMeasVer3::bytes) v3;
    decltype(CalibMeasVer5::bytes) v5;
    decltype(CalibMeasVer6::bytes) v6;
    decltype(CalibMeasVer7::bytes) v7;
};

TEST(CalmiraConvert, ChainFromVersion1ToVersion6) {
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    Read(dlg, dir, 168);
    const auto v1 = dlg.sNewCalibMeasVer1.bytes;

    // Each conversion is paired with the row count its target listing should have.
    const std::vector<std::pair<std::function<void()>, std::size_t>> steps{
        {[&] { dlg.OnConvertVer1ToVer2(); }, 248},
        {[&] { dlg.OnConvertVer2ToVer3(); }, 874},
        {[&] { dlg.OnConvertVer3ToVer5(); }, 908},
        {[&] { dlg.OnConvertVer5ToVer6(); }, 1868},
    };
    int code = 1;
    for (const auto &[convert, entries] : steps) {
        view.events.clear();
        convert();
        // The expected code rises by one per step: 2, 3, 4 (version 5), then 5 (version 6).
        code = code == 3 ? 4 : code + 1;
        EXPECT_EQ(dlg.RfVersionCode, code);
        EXPECT_EQ(dlg.feedback, kNewRecord);
        EXPECT_EQ(dlg.fieldEntries.size(), entries);
        // The text is shown by the listing's own refresh.
        EXPECT_EQ(view.events, (std::vector<std::string>{"count:0", "show:" + kNewRecord,
                                                         "count:" + std::to_string(entries)}));
    }
    // Converting never writes back into the source version 1 image.
    EXPECT_EQ(dlg.sNewCalibMeasVer1.bytes, v1);
    EXPECT_EQ(dlg.fieldEntries[0].name, "hdr.CalibFileVerMaj");
    EXPECT_EQ(dlg.fieldEntries[0].value, 6);
    EXPECT_EQ(dlg.fieldEntries[11].value, 2184);
}

struct Refusal {
    std::function<void(CalFileDlg &)> command;
    std::string text;
    std::vector<std::size_t> refusedSizes; // file sizes read before pressing (0: nothing read)
};

TEST(CalmiraConvert, WrongVersionIsRefusedAndChangesNothingElse) {
    // Each conversion is tried after every size but its own source version, and with nothing read.
    const std::vector<Refusal> refusals{
        {[](CalFileDlg &d) { d.OnConvertVer1ToVer2(); },
         kRefuse12,
         {0, 312, 1064, 1100, 2184, 1264, 936, 3700}},
        {[](CalFileDlg &d) { d.OnConvertVer2ToVer3(); },
         kRefuse23,
         {0, 168, 1064, 1100, 2184, 1264, 936, 3700}},
        {[](CalFileDlg &d) { d.OnConvertVer3ToVer5(); },
         kRefuse35,
         {0, 168, 312, 1100, 2184, 1264, 936, 3700}},
        {[](CalFileDlg &d) { d.OnConvertVer5ToVer6(); },
         kRefuse56,
         {0, 168, 312, 1064, 2184, 1264, 936, 3700}},
    };
    for (const Refusal &refusal : refusals) {
        for (std::size_t size : refusal.refusedSizes) {
            TempDir dir;
            RecordingView view;
            CalFileDlg dlg(&view);
            if (size != 0) {
                Read(dlg, dir, size);
            }
            const Snapshot before(dlg);
            view.events.clear();
            refusal.command(dlg);
            EXPECT_EQ(dlg.feedback, refusal.text) << size;
            EXPECT_TRUE(Snapshot(dlg) == before) << refusal.text << " after " << size;
            // A refusal shows only its text and runs no listing.
            EXPECT_EQ(view.events, std::vector<std::string>{"show:" + refusal.text});
        }
    }
}

// After one conversion the code is 4, so pressing again is refused and the code stays 4.
TEST(CalmiraConvert, SecondPressIsRefused) {
    TempDir dir;
    CalFileDlg dlg;
    Read(dlg, dir, 1064);
    dlg.OnConvertVer3ToVer5();
    ASSERT_EQ(dlg.RfVersionCode, 4);
    dlg.OnConvertVer3ToVer5();
    EXPECT_EQ(dlg.feedback, kRefuse35);
    EXPECT_EQ(dlg.RfVersionCode, 4);
}

// Bytes 780..1031 of an earlier version 3 file, read with a different seed, must remain after a
// version 2 file is converted to version 3.
TEST(CalmiraConvert, Band3OfAnEarlierVersion3FileSurvivesAVersion2Conversion) {
    TempDir dir;
    CalFileDlg dlg;
    Read(dlg, dir, 1064, 3);
    const auto v3 = dlg.sNewCalibMeasVer3.bytes;
    Read(dlg, dir, 312, 8);
    dlg.OnConvertVer2ToVer3();
    EXPECT_TRUE(std::equal(v3.begin() + 780, v3.begin() + 1032, dlg.sNewCalibMeasVer3.bytes.begin() + 780));
}

TEST(CalmiraConvert, FieldsNotWrittenKeepAnEarlierFilesValues) {
    TempDir dir;
    CalFileDlg dlg;
    Read(dlg, dir, 2184, 5); // an earlier version 6 file
    const auto v6 = dlg.sNewCalibMeasVer6.bytes;
    // A version 5 file, read with another seed, is then converted into the same version 6 image.
    Read(dlg, dir, 1100, 7);
    dlg.OnConvertVer5ToVer6();
    // Init3G_0 .. Init3G_15 (1292..1355) and band 0's IQFreqIdx (434..437).
    EXPECT_TRUE(std::equal(v6.begin() + 1292, v6.begin() + 1356, dlg.sNewCalibMeasVer6.bytes.begin() + 1292));
    EXPECT_TRUE(std::equal(v6.begin() + 434, v6.begin() + 438, dlg.sNewCalibMeasVer6.bytes.begin() + 434));
}

struct ZeroCase {
    std::size_t fileSize;
    bool freq;
    std::string text;
    std::size_t entries; // after the command (the listing that ran)
};

class CalmiraZero : public ::testing::TestWithParam<ZeroCase> {};

// Whatever the outcome, the code never changes; a "Done" case must alter some snapshotted state,
// and every other case must alter none.
TEST_P(CalmiraZero, TextAndListingByVersionCode) {
    const ZeroCase &c = GetParam();
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    if (c.fileSize != 0) {
        Read(dlg, dir, c.fileSize);
    }
    const Snapshot before(dlg);
    c.freq ? dlg.OnZeroFreqComp() : dlg.OnZeroTempComp();
    EXPECT_EQ(dlg.feedback, c.text);
    EXPECT_EQ(dlg.fieldEntries.size(), c.entries);
    EXPECT_EQ(dlg.RfVersionCode, before.code);
    if (c.text.starts_with("Done")) {
        EXPECT_FALSE(Snapshot(dlg) == before);
    } else {
        EXPECT_TRUE(Snapshot(dlg) == before);
    }
}

const std::string kFreqDone = "Done, zeroing freq comp....";
const std::string kTempDone = "Done, zeroing temp comp....";
const std::string kNoFreq = "Feature implemented only for RF versions 5 and 6";
const std::string kNoTemp = "Feature implemented only for RF versions 5 & 6";

// Frequency zeroing refuses sizes 168, 312, 1064 and 936; temperature zeroing refuses only the
// first three, so 936 is accepted there. Size 0 gives the nothing-loaded text for both.
INSTANTIATE_TEST_SUITE_P(
    Codes, CalmiraZero,
    ::testing::Values(ZeroCase{0, true, kNothingLoaded, 0}, ZeroCase{168, true, kNoFreq, 104},
                      ZeroCase{312, true, kNoFreq, 248}, ZeroCase{1064, true, kNoFreq, 874},
                      ZeroCase{1100, true, kFreqDone, 908}, ZeroCase{2184, true, kFreqDone, 1868},
                      ZeroCase{1264, true, kFreqDone, 1067}, ZeroCase{936, true, kNoFreq, 813},
                      ZeroCase{3700, true, kFreqDone, 2905}, ZeroCase{0, false, kNothingLoaded, 0},
                      ZeroCase{168, false, kNoTemp, 104}, ZeroCase{312, false, kNoTemp, 248},
                      ZeroCase{1064, false, kNoTemp, 874}, ZeroCase{1100, false, kTempDone, 908},
                      ZeroCase{2184, false, kTempDone, 1868}, ZeroCase{1264, false, kTempDone, 1067},
                      ZeroCase{936, false, kTempDone, 813}, ZeroCase{3700, false, kTempDone, 2905}));

// An ind file and then a dep file are read into the shared version 6 image. Zeroing the dep file
// also clears, in each of three 260-byte blocks from byte 1368, the bytes at offsets 13 and 143,
// none of which the 1067-row dep listing shows.
TEST(CalmiraZeroTemp, DepFileAlsoClearsTheIndependentSectionItDoesNotShow) {
    TempDir dir;
    CalFileDlg dlg;
    Read(dlg, dir, 936, 0x81);  // fills indCalibMeas
    Read(dlg, dir, 1264, 0x81); // dep file
    dlg.OnZeroTempComp();
    EXPECT_EQ(dlg.fieldEntries.size(), 1067u);
    for (std::size_t band = 0; band < 3; ++band) {
        EXPECT_EQ(dlg.sNewCalibMeasVer6.bytes[1368 + 260 * band + 13], 0);
        EXPECT_EQ(dlg.sNewCalibMeasVer6.bytes[1368 + 260 * band + 143], 0);
    }
    EXPECT_EQ(dlg.fieldEntries[5].value, 0); // hdr.AfcTempCompM30m11
}

// Stores write the value's low bytes least significant first: 300 (0x12C) in a one-byte field
// leaves 0x2C, and -1 in a four-byte field fills all four bytes.
TEST(CalmiraStoreFieldValue, LowWidthBytesAtTheRowsField) {
    CalFileDlg dlg;
    EXPECT_TRUE(dlg.StoreFieldValue(8, 0, 258));
    EXPECT_EQ(dlg.sNewCalibMeasVer7.bytes[0], 0x02);
    EXPECT_EQ(dlg.sNewCalibMeasVer7.bytes[1], 0x00);
    EXPECT_TRUE(dlg.StoreFieldValue(8, 2904, -1));
    EXPECT_TRUE(std::all_of(dlg.sNewCalibMeasVer7.bytes.end() - 4, dlg.sNewCalibMeasVer7.bytes.end(),
                            [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(dlg.sNewCalibMeasVer7.bytes[3695], 0);

    EXPECT_TRUE(dlg.StoreFieldValue(2, 10, 300));
    EXPECT_EQ(dlg.sNewCalibMeasVer2.bytes[13], 0x2C);
    EXPECT_TRUE(dlg.StoreFieldValue(2, 11, 40000));
    EXPECT_EQ(dlg.sNewCalibMeasVer2.bytes[14], 0x40);
    EXPECT_EQ(dlg.sNewCalibMeasVer2.bytes[15], 0x9C);
    EXPECT_TRUE(dlg.StoreFieldValue(2, 12, -70000)); // 0xFFFEEE90
    EXPECT_EQ((std::vector<std::uint8_t>(dlg.sNewCalibMeasVer2.bytes.begin() + 16,
                                         dlg.sNewCalibMeasVer2.bytes.begin() + 20)),
              (std::vector<std::uint8_t>{0x90, 0xEE, 0xFE, 0xFF}));

    EXPECT_TRUE(dlg.StoreFieldValue(1, 2, 70000)); // 4464 = 0x1170
    EXPECT_EQ(dlg.sNewCalibMeasVer1.bytes[2], 0x70);
    EXPECT_EQ(dlg.sNewCalibMeasVer1.bytes[3], 0x11);
    EXPECT_TRUE(dlg.StoreFieldValue(1, 103, 7));
    EXPECT_EQ(dlg.sNewCalibMeasVer1.bytes[164], 7);
}

// Codes 0 and 9 are out of range, and rows 104, 248 and 813 are one past their layouts.
TEST(CalmiraStoreFieldValue, RowsOutsideTheLayoutAndCodeZeroStoreNothing) {
    CalFileDlg dlg;
    const Snapshot before(dlg);
    EXPECT_FALSE(dlg.StoreFieldValue(0, 0, 1));
    EXPECT_FALSE(dlg.StoreFieldValue(1, 104, 1));
    EXPECT_FALSE(dlg.StoreFieldValue(2, 248, 1));
    EXPECT_FALSE(dlg.StoreFieldValue(7, 813, 1));
    EXPECT_FALSE(dlg.StoreFieldValue(9, 0, 1));
    EXPECT_TRUE(Snapshot(dlg) == before);
}

// Dep rows are the same fields as version 6 rows of the same index. Ind rows 0..11 match version 6
// rows 0..11, and later rows sit 1055 further on, so row 12 is row 1067. An ind store leaves bytes
// 16..1263 untouched.
TEST(CalmiraStoreFieldValue, SectionRowsAreTheWholeVersion6Fields) {
    for (std::size_t row : {0u, 2u, 97u, 353u, 1066u}) {
        CalFileDlg dep;
        CalFileDlg whole;
        dep.StoreFieldValue(6, row, -2);
        whole.StoreFieldValue(5, row, -2);
        EXPECT_EQ(dep.sNewCalibMeasVer6.bytes, whole.sNewCalibMeasVer6.bytes) << row;
    }
    for (std::size_t row = 0; row < 813; ++row) {
        CalFileDlg ind;
        CalFileDlg whole;
        ind.StoreFieldValue(7, row, -1);
        whole.StoreFieldValue(5, row < 12 ? row : row + 1055, -1);
        ASSERT_EQ(ind.sNewCalibMeasVer6.bytes, whole.sNewCalibMeasVer6.bytes) << row;
        ASSERT_TRUE(std::all_of(ind.sNewCalibMeasVer6.bytes.begin() + 16,
                                ind.sNewCalibMeasVer6.bytes.begin() + 1264, [](auto b) { return b == 0; }))
            << row;
    }
}

} // namespace
} // namespace rfcal
