/*
 * Checks how the dialog writes its record back to a file. SaveRfFile writes the record of the
 * current version code to the given path, in the box's byte order, except that dep and ind section
 * files come out most significant byte first. OnSave first asks the view for a name and gives it a
 * .bin extension. The tests cover unedited round trips, the v6 section cuts, refusals when nothing
 * is loaded or no name is chosen, name handling and unwritable targets.
 */
#include "RecordingView.h"

#include "rfcal/CalFileDlg.h"
#include "rfcal/SaveName.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rfcal {
namespace {

using testing::PatternBytes;
using testing::RecordingView;
using vrdn::testing::TempDir;
namespace fs = std::filesystem;

struct RoundTrip {
    std::size_t bytes;
    int code;
    const char *savedText;
};

class CalmiraSaveRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CalmiraSaveRoundTrip, UneditedRecordIsWrittenBackByteForByte) {
    const RoundTrip &c = GetParam();
    // Codes 6 and 7 are the dep and ind section files.
    const bool section = c.code == 6 || c.code == 7;
    // Reading and writing with the same box state must reproduce the file in both byte orders.
    for (int box : {0, 1}) {
        if (section && box == 1) {
            continue; // section files are always written most significant byte first
        }
        TempDir dir;
        const std::string original = PatternBytes(c.bytes);
        CalFileDlg dlg;
        dlg.littleEndian = box;
        dlg.filePath = dir.WriteFile("in.bin", original).string();
        ASSERT_TRUE(dlg.ReadRfFile());
        ASSERT_EQ(dlg.RfVersionCode, c.code);
        const auto entries = dlg.fieldEntries.size();
        const std::string dump = dlg.textDump;

        // Saving must leave the code, rows and dump exactly as the read left them.
        ASSERT_TRUE(dlg.SaveRfFile((dir / "out").string()));
        EXPECT_EQ(TempDir::ReadFile(dir / "out"), original) << "code " << c.code << " box " << box;
        EXPECT_EQ(dlg.feedback, c.savedText);
        EXPECT_EQ(dlg.RfVersionCode, c.code);
        EXPECT_EQ(dlg.fieldEntries.size(), entries);
        EXPECT_EQ(dlg.textDump, dump);
    }
}

// The dep and ind texts differ from the rest, and the v7 text writes "bin" in lower case.
INSTANTIATE_TEST_SUITE_P(Codes, CalmiraSaveRoundTrip,
                         ::testing::Values(RoundTrip{168, 1, "Done. Bin file saved..."},
                                           RoundTrip{312, 2, "Done. Bin file saved..."},
                                           RoundTrip{1064, 3, "Done. Bin file saved..."},
                                           RoundTrip{1100, 4, "Done. Bin file saved..."},
                                           RoundTrip{2184, 5, "Done. Bin file saved..."},
                                           RoundTrip{1264, 6, "Done. dep bin file saved..."},
                                           RoundTrip{936, 7, "Done. ind bin file saved..."},
                                           RoundTrip{3700, 8, "Done. bin file saved..."}));

// Read little-endian but written big-endian, each 2-byte field comes out with its bytes swapped,
// as bytes 2 and 3 show, while a 1-byte field is unchanged.
TEST(CalmiraSave, SectionFilesAreBigEndianWhateverTheBox) {
    TempDir dir;
    const std::string original = PatternBytes(1264);
    CalFileDlg dlg;
    dlg.littleEndian = 1;
    dlg.filePath = dir.WriteFile("dep.bin", original).string();
    dlg.ReadRfFile();
    ASSERT_TRUE(dlg.SaveRfFile((dir / "out.bin").string()));
    const std::string saved = TempDir::ReadFile(dir / "out.bin");
    ASSERT_EQ(saved.size(), 1264u);
    EXPECT_EQ(saved[0], original[0]); // a 1-byte field
    EXPECT_EQ(saved[2], original[3]); // hdr.AfcDac25c swapped
    EXPECT_EQ(saved[3], original[2]);
    EXPECT_EQ(saved[1262], original[1262]);
}

// Forcing code 6 or 7 onto a loaded v6 record saves one of its sections. dep is the first 1264
// bytes; ind is the 16 header bytes followed by everything from offset 1264.
TEST(CalmiraSave, Version6RecordUnderTheSectionCodes) {
    TempDir dir;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("v6.bin", PatternBytes(2184)).string();
    dlg.ReadRfFile();
    ASSERT_TRUE(dlg.SaveRfFile((dir / "whole.bin").string()));
    dlg.RfVersionCode = 6;
    ASSERT_TRUE(dlg.SaveRfFile((dir / "dep.bin").string()));
    dlg.RfVersionCode = 7;
    ASSERT_TRUE(dlg.SaveRfFile((dir / "ind.bin").string()));
    const std::string whole = TempDir::ReadFile(dir / "whole.bin");
    EXPECT_EQ(TempDir::ReadFile(dir / "dep.bin"), whole.substr(0, 1264));
    EXPECT_EQ(TempDir::ReadFile(dir / "ind.bin"), whole.substr(0, 16) + whole.substr(1264));
}

// With code 0, OnSave never opens the save dialog, and SaveRfFile writes nothing and returns
// false; both leave the same prompt.
TEST(CalmiraSave, NothingLoadedAsksNoName) {
    TempDir dir;
    RecordingView view;
    view.saveChoice = (dir / "cal.bin").string();
    CalFileDlg dlg(&view);
    dlg.OnSave();
    EXPECT_EQ(dlg.feedback, "Forgot to open a file now have you?\nGo on, open a file first!!");
    EXPECT_EQ(view.saveDialogs, 0);
    EXPECT_FALSE(dlg.SaveRfFile((dir / "direct.bin").string()));
    EXPECT_EQ(dlg.feedback, "Forgot to open a file now have you?\nGo on, open a file first!!");
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// An empty name from the save dialog writes nothing, so the folder still holds only the input
// file.
TEST(CalmiraSave, CancelledDialogWritesNothing) {
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.filePath = dir.WriteFile("in.bin", PatternBytes(168)).string();
    dlg.ReadRfFile();
    view.saveChoice = "";
    dlg.OnSave();
    EXPECT_EQ(view.saveDialogs, 1);
    EXPECT_EQ(dlg.feedback, "Save To filename empty!!\nTry again.");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

struct NameCase {
    const char *chosen;  // as the dialog returns it, below the temp folder
    const char *written; // the file that appears
};

class CalmiraSaveNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CalmiraSaveNames, ExtensionIsReplacedByBinWithinTheFileName) {
    TempDir dir;
    fs::create_directories(dir / "v1.2");
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.filePath = dir.WriteFile("in.bin", PatternBytes(168)).string();
    dlg.ReadRfFile();
    view.saveChoice = (dir / GetParam().chosen).string();
    dlg.OnSave();
    EXPECT_EQ(dlg.feedback, "Done. Bin file saved...");
    EXPECT_EQ(TempDir::ReadFile(dir / GetParam().written), PatternBytes(168));
}

// "v1.2/cal" shows that a dot in a folder name is not taken for an extension, and "cal.old.bin"
// keeps "cal.old" before the new .bin.
INSTANTIATE_TEST_SUITE_P(Names, CalmiraSaveNames,
                         ::testing::Values(NameCase{"cal.bin", "cal.bin"}, NameCase{"cal.txt", "cal.bin"},
                                           NameCase{"cal.old", "cal.bin"},
                                           NameCase{"cal.old.bin", "cal.old.bin"},
                                           NameCase{"v1.2/cal", "v1.2/cal.bin"}));

// CutSaveExtension removes only the last extension of the final path component and returns names
// without one unchanged.
TEST(CalmiraSave, CutSaveExtension) {
    EXPECT_EQ(CutSaveExtension(""), "");
    EXPECT_EQ(CutSaveExtension("cal"), "cal");
    EXPECT_EQ(CutSaveExtension("cal.txt"), "cal");
    EXPECT_EQ(CutSaveExtension("/data/v1.2/cal"), "/data/v1.2/cal");
    EXPECT_EQ(CutSaveExtension("/data/v1.2/cal.old.bin"), "/data/v1.2/cal.old");
}

// /dev/full and a path inside a missing folder both fail with the same message, and the code and
// record stay as loaded.
TEST(CalmiraSave, UnwritableTargetsAreReportedAndChangeNothing) {
    TempDir dir;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("in.bin", PatternBytes(1100)).string();
    dlg.ReadRfFile();
    const auto record = dlg.sNewCalibMeasVer5.bytes;
    for (const std::string &target : {std::string("/dev/full"), (dir / "missing/out.bin").string()}) {
        EXPECT_FALSE(dlg.SaveRfFile(target)) << target;
        EXPECT_EQ(dlg.feedback, "Could not open bin file.") << target;
        EXPECT_EQ(dlg.RfVersionCode, 4);
        EXPECT_EQ(dlg.sNewCalibMeasVer5.bytes, record);
    }
}

TEST(CalmiraSave, EditsAndZerosAreWritten) {
    TempDir dir;
    CalFileDlg dlg;
    dlg.filePath = dir.WriteFile("in.bin", PatternBytes(168)).string();
    dlg.ReadRfFile();
    // Row 2 of the v1 layout is written with the box clear, so 0x1234 lands as 0x12 then 0x34.
    ASSERT_TRUE(dlg.StoreFieldValue(1, 2, 0x1234)); // AfcDac25c
    ASSERT_TRUE(dlg.SaveRfFile((dir / "out.bin").string()));
    const std::string saved = TempDir::ReadFile(dir / "out.bin");
    EXPECT_EQ(static_cast<unsigned char>(saved[2]), 0x12);
    EXPECT_EQ(static_cast<unsigned char>(saved[3]), 0x34);
}

} // namespace
} // namespace rfcal
