/*
 * Checks how the dialog loads a binary file. The file's size alone picks a version code, the
 * listing layout and the progress text, and the bytes fill that layout's record, most significant
 * byte first unless the little-endian box is set. Tests also pin the exact refresh sequence a
 * RecordingView sees, what a failed open leaves behind, how short, long and empty files fill the
 * v7 record, and what initialisation and modeless creation set up.
 */
#include "RecordingView.h"

#include "rfcal/CalFileDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace rfcal {
namespace {

using testing::PatternBytes;
using testing::RecordingView;
namespace fs = std::filesystem;

// One expected load outcome per file size: the version code, the number of progress dots, the text
// after the dots and the number of listed rows.
struct SizeCase {
    std::size_t bytes;
    int code;
    std::size_t dots;
    const char *text;
    std::size_t entries;
};

class CalmiraReadVersionTable : public ::testing::TestWithParam<SizeCase> {};

// feedback must be "Reading file." followed by the dots and then the final text.
TEST_P(CalmiraReadVersionTable, SizeDecidesCodeDotsTextAndListing) {
    const SizeCase &c = GetParam();
    vrdn::testing::TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    dlg.filePath = dir.WriteFile("cal.bin", PatternBytes(c.bytes)).string();
    ASSERT_TRUE(dlg.ReadRfFile());
    EXPECT_EQ(dlg.RfVersionCode, c.code);
    EXPECT_EQ(dlg.feedback, "Reading file." + std::string(c.dots, '.') + c.text);
    EXPECT_EQ(dlg.fieldEntries.size(), c.entries);
}

constexpr const char *kV7Text = "done.\nRf v7 file. Double click 'Dec Value' to edit.";

// Codes and texts part ways: 1100 bytes get code 4 but read as version 5, 2184 bytes get code 5 as
// version 6, and the dep and ind files get codes 6 and 7. Unlisted sizes, including 0, 169, 3000
// and anything above 3700, get code 8 and the v7 listing. In every row the dot count is the size
// divided by 40, rounded down, e.g. 1064 / 40 → 26.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CalmiraReadVersionTable,
    ::testing::Values(
        SizeCase{168, 1, 4, "done.\nRf version 1 file. Double click 'Dec Value' to edit.", 104},
        SizeCase{312, 2, 7, "done.\nRf version 2 file. Double click 'Dec Value' to edit.", 248},
        SizeCase{1064, 3, 26, "done.\nRf version 3 file. Double click 'Dec Value' to edit.", 874},
        SizeCase{1100, 4, 27, "done.\nRf version 5 file. Double click 'Dec Value' to edit.", 908},
        SizeCase{2184, 5, 54, "done.\nRf version 6 file. Double click 'Dec Value' to edit.", 1868},
        SizeCase{1264, 6, 31, "done.\nRf v6 dep file. Double click 'Dec Value' to edit.", 1067},
        SizeCase{936, 7, 23, "done.\nRf v6 ind file. Double click 'Dec Value' to edit.", 813},
        SizeCase{3700, 8, 92, kV7Text, 2905}, SizeCase{0, 8, 0, kV7Text, 2905},
        SizeCase{169, 8, 4, kV7Text, 2905}, SizeCase{3000, 8, 75, kV7Text, 2905},
        SizeCase{3701, 8, 92, kV7Text, 2905}, SizeCase{3709, 8, 92, kV7Text, 2905}));

// A v1 read first shows "Select file." and adds one dot per step. It then shows the result twice:
// once with the list emptied and once with the 104 new rows.
TEST(CalmiraRead, RefreshSequenceOfARead) {
    vrdn::testing::TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    dlg.textDump = "old dump";
    dlg.filePath = dir.WriteFile("v1.bin", PatternBytes(168)).string();
    // Clears what InitDialogMembers recorded, so only the read's own events are compared.
    view.events.clear();
    dlg.ReadRfFile();

    const std::string done = "Reading file.....done.\nRf version 1 file. Double click 'Dec Value' to edit.";
    const std::vector<std::string> expected{"show:Select file.",     "show:Reading file.",
                                            "show:Reading file..",   "show:Reading file...",
                                            "show:Reading file....", "show:Reading file.....",
                                            "show:" + done,          "count:0",
                                            "show:" + done,          "count:104"};
    EXPECT_EQ(view.events, expected);
}

TEST(CalmiraRead, FailedOpensChangeNothingButTheDumpAndTheFeedback) {
    vrdn::testing::TempDir dir;
    const fs::path fifo = dir / "fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // These paths cannot be read as files: the placeholder text, a missing file, a directory, a
    // FIFO and, when not running as root, a file with no permissions.
    std::vector<std::string> paths{"Click here to select bin file...", (dir / "missing.bin").string(),
                                   dir.Path().string(), fifo.string()};
    // root bypasses file permissions, so the locked file would open for it.
    if (::geteuid() != 0) {
        const fs::path locked = dir.WriteFile("locked.bin", PatternBytes(168));
        fs::permissions(locked, fs::perms::none);
        paths.push_back(locked.string());
    }
    for (const std::string &path : paths) {
        RecordingView view;
        CalFileDlg dlg(&view);
        // A good v1 read comes first, so the failure can be shown to keep that read's code, record
        // and rows.
        dlg.filePath = dir.WriteFile("v1.bin", PatternBytes(168)).string();
        ASSERT_TRUE(dlg.ReadRfFile());
        const auto record = dlg.sNewCalibMeasVer1.bytes;
        const auto entries = dlg.fieldEntries.size();
        view.events.clear();

        dlg.filePath = path;
        EXPECT_FALSE(dlg.ReadRfFile()) << path;
        EXPECT_EQ(dlg.feedback, "File cannot be opened!") << path;
        EXPECT_EQ(dlg.textDump, "");
        EXPECT_EQ(dlg.RfVersionCode, 1);
        EXPECT_EQ(dlg.sNewCalibMeasVer1.bytes, record);
        EXPECT_EQ(dlg.fieldEntries.size(), entries);
        EXPECT_EQ(view.events.back(), "show:File cannot be opened!");
    }
}

// Bytes 2 and 3 form a 2-byte field and byte 0 a 1-byte one. The pair reads as 0x0102 = 258, then
// as 0x0201 = 513 with the box set, while the single byte reads 7 both ways.
TEST(CalmiraRead, BoxSelectsTheByteOrderOfTheLoad) {
    vrdn::testing::TempDir dir;
    std::string bytes(168, '\0');
    bytes[2] = 0x01;
    bytes[3] = 0x02;
    bytes[0] = 0x07;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("v1.bin", bytes).string();
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.fieldEntries[2].value, 258);
    EXPECT_EQ(dlg.fieldEntries[0].value, 7);
    dlg.littleEndian = 1;
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.fieldEntries[2].value, 513);
    EXPECT_EQ(dlg.fieldEntries[0].value, 7);
}

TEST(CalmiraRead, UnknownSizesFillTheVersion7RecordFromTheBuffer) {
    vrdn::testing::TempDir dir;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("full.bin", PatternBytes(3700, 3)).string();
    dlg.ReadRfFile();
    const auto full = dlg.sNewCalibMeasVer7.bytes;

    // A 3000-byte file fills only the first 3000 bytes of the record; the remaining bytes are
    // expected to be zero.
    dlg.filePath = dir.WriteFile("short.bin", PatternBytes(3000, 5)).string();
    dlg.ReadRfFile();
    EXPECT_TRUE(std::all_of(dlg.sNewCalibMeasVer7.bytes.begin() + 3000, dlg.sNewCalibMeasVer7.bytes.end(),
                            [](auto b) { return b == 0; }));

    // A 2-byte field straddling the end takes the file's byte, then a zero,
    // and is reversed like any other.
    std::string straddling(33, '\0');
    // The field at offset 32, listed as row 25, takes 0x12 from the file and then a zero, and
    // reads as 0x1200.
    straddling[32] = 0x12;
    dlg.filePath = dir.WriteFile("straddle.bin", straddling).string();
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.fieldEntries[25].value, 0x1200);

    // Longer files built with the same PatternBytes arguments give the same record as the
    // 3700-byte one, so bytes past 3700 are not loaded.
    dlg.filePath = dir.WriteFile("long.bin", PatternBytes(3701, 3)).string();
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.sNewCalibMeasVer7.bytes, full);
    dlg.filePath = dir.WriteFile("longer.bin", PatternBytes(3709, 3)).string();
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.sNewCalibMeasVer7.bytes, full);

    // An empty file zeroes the whole record and produces no dots.
    dlg.filePath = dir.WriteFile("empty.bin", "").string();
    dlg.ReadRfFile();
    EXPECT_TRUE(std::all_of(dlg.sNewCalibMeasVer7.bytes.begin(), dlg.sNewCalibMeasVer7.bytes.end(),
                            [](auto b) { return b == 0; }));
    EXPECT_EQ(dlg.feedback, std::string("Reading file.") + kV7Text);
}

// Both section files share the v6 record. After an ind read, a dep read replaces the first 1264
// bytes, keeps the rest and lists only the 1067 dep rows.
TEST(CalmiraRead, ASectionFileKeepsTheOtherSection) {
    vrdn::testing::TempDir dir;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("ind.bin", PatternBytes(936, 9)).string();
    dlg.ReadRfFile();
    const auto afterInd = dlg.sNewCalibMeasVer6.bytes;
    dlg.filePath = dir.WriteFile("dep.bin", PatternBytes(1264, 4)).string();
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.RfVersionCode, 6);
    EXPECT_TRUE(
        std::equal(afterInd.begin() + 1264, afterInd.end(), dlg.sNewCalibMeasVer6.bytes.begin() + 1264));
    EXPECT_EQ(dlg.fieldEntries.size(), 1067u);
    EXPECT_EQ(dlg.fieldEntries.back().name, "depCalibMeas.RfBandParams[2].TXPwrOffset4HSDPABackoffAtMax");
}

// Each layout has its own record, so reading a v2 file leaves the v3 bytes from an earlier read
// untouched.
TEST(CalmiraRead, OtherLayoutsKeepTheirRecords) {
    vrdn::testing::TempDir dir;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("v3.bin", PatternBytes(1064, 2)).string();
    dlg.ReadRfFile();
    const auto v3 = dlg.sNewCalibMeasVer3.bytes;
    dlg.filePath = dir.WriteFile("v2.bin", PatternBytes(312, 6)).string();
    dlg.ReadRfFile();
    EXPECT_EQ(dlg.sNewCalibMeasVer3.bytes, v3);
    EXPECT_EQ(dlg.RfVersionCode, 2);
}

// OnLittleEndian copies the box state from the view's controls and rereads the file. The 999
// stored earlier is dropped, and row 2 shows the file's bytes in the chosen order.
TEST(CalmiraLittleEndianBox, RereadsTheFileWithTheBoxStateAndDropsEdits) {
    vrdn::testing::TempDir dir;
    std::string bytes(168, '\0');
    bytes[2] = 0x01;
    bytes[3] = 0x02;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    dlg.filePath = dir.WriteFile("v1.bin", bytes).string();
    dlg.UpdateData(false);
    dlg.ReadRfFile();
    dlg.StoreFieldValue(1, 2, 999);

    view.controls.littleEndian = 1; // the user ticks the box
    dlg.OnLittleEndian();
    EXPECT_EQ(dlg.littleEndian, 1);
    EXPECT_EQ(dlg.fieldEntries[2].value, 513);
    view.controls.littleEndian = 0;
    dlg.OnLittleEndian();
    EXPECT_EQ(dlg.fieldEntries[2].value, 258);
}

// Before any file is chosen, ticking the box reads the placeholder path. That read fails and
// leaves the code at 0.
TEST(CalmiraLittleEndianBox, BeforeAnyFileItCannotOpenThePrompt) {
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    view.controls.littleEndian = 1;
    dlg.OnLittleEndian();
    EXPECT_EQ(dlg.filePath, "Click here to select bin file...");
    EXPECT_EQ(dlg.feedback, "File cannot be opened!");
    EXPECT_EQ(dlg.RfVersionCode, 0);
}

// The constructor leaves code 0, the box clear, batch mode off and the v7 record zeroed.
// CreateModeless returns nonzero, turns batch mode on, sets the placeholder path and prompt, and
// empties the list.
TEST(CalmiraDialog, InitialisationAndModelessCreation) {
    RecordingView view;
    CalFileDlg dlg(&view);
    EXPECT_EQ(dlg.RfVersionCode, 0);
    EXPECT_EQ(dlg.littleEndian, 0);
    EXPECT_FALSE(dlg.batchMode);
    EXPECT_TRUE(std::all_of(dlg.sNewCalibMeasVer7.bytes.begin(), dlg.sNewCalibMeasVer7.bytes.end(),
                            [](auto b) { return b == 0; }));
    EXPECT_NE(dlg.CreateModeless(), 0);
    EXPECT_TRUE(dlg.batchMode);
    EXPECT_EQ(dlg.filePath, "Click here to select bin file...");
    EXPECT_EQ(dlg.feedback, "Select file.");
    EXPECT_EQ(view.events, (std::vector<std::string>{"count:0", "show:Select file."}));
}

// In batch mode neither the read nor the v3-to-v5 conversion builds rows or a dump. The code still
// moves to 4, the same code the 1100-byte v5 file gets.
TEST(CalmiraDialog, BatchModeListsNothing) {
    vrdn::testing::TempDir dir;
    CalFileDlg dlg;
    dlg.CreateModeless();
    dlg.filePath = dir.WriteFile("v3.bin", PatternBytes(1064)).string();
    ASSERT_TRUE(dlg.ReadRfFile());
    dlg.OnConvertVer3ToVer5();
    EXPECT_EQ(dlg.RfVersionCode, 4);
    EXPECT_TRUE(dlg.fieldEntries.empty());
    EXPECT_TRUE(dlg.textDump.empty());
}

} // namespace
} // namespace rfcal
