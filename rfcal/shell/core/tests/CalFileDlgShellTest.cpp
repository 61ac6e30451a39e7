/*
 * Drives CalFileDlg against a RecordingView that stands in for the window, so each chooser, title,
 * row count and feedback line it would show is logged in order. The selection tests read files
 * written to a TempDir and check both the dialog's members and that event log. The cell tests fill
 * fieldEntries by hand and query one cell at a time. The column-change test builds the dialog with
 * no view at all, so that handler needs none.
 */
#include "RecordingView.h"

#include "rfcal/CalFileDlg.h"

#include <gtest/gtest.h>

namespace rfcal {
namespace {

using testing::PatternBytes;
using testing::RecordingView;
using vrdn::testing::TempDir;

// Compared with ends_with, so only the closing lines of the feedback after a version 3 read are
// pinned, not what comes before them.
const std::string kV3Done = "done.\nRf version 3 file. Double click 'Dec Value' to edit.";

TEST(CalmiraSelectFile, AChosenFileIsListedUnderTheCaptionAndItsName) {
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    // The 1064-byte file is expected to read as version 3 with 874 entries. The second file sits
    // in a subfolder, so the title can be seen to carry only the file name.
    const std::string a = dir.WriteFile("a.bin", PatternBytes(1064)).string();
    const std::string b = dir.WriteFile("sub.d/b.bin", PatternBytes(168)).string();

    view.openChoice = a;
    view.events.clear();
    dlg.OnSelectFile();
    EXPECT_EQ(dlg.filePath, a);
    EXPECT_EQ(view.title, "Calmira file : a.bin");
    EXPECT_EQ(dlg.RfVersionCode, 3);
    EXPECT_EQ(dlg.fieldEntries.size(), 874u);
    EXPECT_TRUE(dlg.feedback.ends_with(kV3Done)) << dlg.feedback;
    // Chooser, emptied list, title, the path shown, then the read.
    ASSERT_GE(view.events.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(view.events.begin(), view.events.begin() + 4),
        (std::vector<std::string>{"open", "count:0", "title:Calmira file : a.bin", "show:Select file."}));
    EXPECT_EQ(view.controls.filePath, a);

    // No events are cleared here. The 104 entries afterwards show that a new read replaces the
    // list instead of adding to the 874.
    view.openChoice = b;
    dlg.OnSelectFile();
    EXPECT_EQ(view.title, "Calmira file : b.bin");
    EXPECT_EQ(dlg.fieldEntries.size(), 104u);
}

TEST(CalmiraSelectFile, CancelKeepsListRecordsAndPath) {
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    view.openChoice = dir.WriteFile("a.bin", PatternBytes(1064)).string();
    dlg.OnSelectFile();
    // Copies are taken before the cancel, so the checks below show it left the record, dump and
    // version untouched.
    const auto record = dlg.sNewCalibMeasVer3.bytes;
    const std::string dump = dlg.textDump;

    view.openChoice.reset();
    view.events.clear();
    dlg.OnSelectFile();
    EXPECT_EQ(dlg.feedback, "File open cancelled.");
    // There is no count or title event, so a cancel neither empties the list nor retitles the
    // window.
    EXPECT_EQ(view.events, (std::vector<std::string>{"open", "show:File open cancelled."}));
    EXPECT_EQ(dlg.filePath, *std::optional<std::string>(dir.Path() / "a.bin"));
    EXPECT_EQ(dlg.fieldEntries.size(), 874u);
    EXPECT_EQ(dlg.sNewCalibMeasVer3.bytes, record);
    EXPECT_EQ(dlg.textDump, dump);
    EXPECT_EQ(dlg.RfVersionCode, 3);
}

TEST(CalmiraSelectFile, AnUnreadableChoiceLeavesTheListEmpty) {
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    view.openChoice = dir.WriteFile("a.bin", PatternBytes(168)).string();
    dlg.OnSelectFile();
    // This path was never written. The title is still set to its name, while the list and dump are
    // emptied and RfVersionCode falls to 1.
    view.openChoice = (dir.Path() / "gone.bin").string();
    dlg.OnSelectFile();
    EXPECT_EQ(dlg.feedback, "File cannot be opened!");
    EXPECT_TRUE(dlg.fieldEntries.empty());
    EXPECT_TRUE(dlg.textDump.empty());
    EXPECT_EQ(dlg.RfVersionCode, 1);
    EXPECT_EQ(view.title, "Calmira file : gone.bin");
}

TEST(CalmiraClipboard, CopiesTheDumpAndNothingElse) {
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.InitDialogMembers();
    dlg.OnCopyToClipboard();
    // With nothing read, the copy still happens and puts an empty string on the clipboard.
    EXPECT_EQ(view.clipboard, "");
    dlg.filePath = dir.WriteFile("a.bin", std::string(168, '\0')).string();
    dlg.ReadRfFile();
    const std::string feedback = dlg.feedback;
    dlg.OnCopyToClipboard();
    ASSERT_TRUE(view.clipboard.has_value());
    EXPECT_TRUE(view.clipboard->starts_with("sNewCalibMeasVer1 values=\r\n  CalibFileVerMaj"))
        << *view.clipboard;
    EXPECT_EQ(dlg.feedback, feedback);
}

TEST(CalmiraCells, TextsAndEditabilityByColumn) {
    RecordingView view;
    CalFileDlg dlg(&view);
    // The third member acts as the byte count that masks the hex column. So -1 in one byte is
    // 0xFF, 300 in one byte keeps its low byte 0x2C, and a count of 3 is shown like 4.
    dlg.fieldEntries = {
        {"w1 minus one", -1, 1}, {"w2", -2, 2}, {"w4", -1, 4}, {"w3", -1, 3}, {"w1 big", 300, 1}};
    struct Case {
        int row;
        int column;
        const char *text;
        bool editable;
    };
    // Column 0 shows the name and column 2 the hex. Column 1 shows the decimal value and is the
    // only editable one. Column 3, and rows outside the list, give empty read-only text.
    const std::vector<Case> cases{
        {0, 0, "w1 minus one", false},
        {0, 1, "-1", true},
        {0, 2, "0xFF", false},
        {1, 1, "-2", true},
        {1, 2, "0xFFFE", false},
        {2, 2, "0xFFFFFFFF", false},
        {3, 2, "0xFFFFFFFF", false},
        {4, 1, "300", true},
        {4, 2, "0x2C", false},
        {0, 3, "", false},
        {5, 1, "", false},
        {-1, 0, "", false},
    };
    for (const Case &c : cases) {
        CellInfo info;
        info.row = c.row;
        info.column = c.column;
        dlg.OnGetCellInfo(info);
        EXPECT_EQ(info.text, c.text) << c.row << "/" << c.column;
        EXPECT_EQ(info.editable, c.editable) << c.row << "/" << c.column;
        EXPECT_EQ(info.format, 0x8024u);
    }
}

TEST(CalmiraCells, EveryQuestionReadsTheControlsBack) {
    RecordingView view;
    CalFileDlg dlg(&view);
    dlg.fieldEntries = {{"a", 1, 1}};
    // OnGetCellInfo reads the controls back before answering, so typed values reach filePath and
    // littleEndian even for a default CellInfo.
    view.controls = ControlValues{"typed path", "typed feedback", 1};
    CellInfo info;
    dlg.OnGetCellInfo(info);
    EXPECT_EQ(dlg.filePath, "typed path");
    EXPECT_EQ(dlg.littleEndian, 1);
}

TEST(CalmiraCells, OnlyTheDecValueColumnTakesTheFocus) {
    CalFileDlg dlg;
    for (const auto &[from, to, allowed] : std::vector<std::tuple<int, int, bool>>{
             {0, 1, true}, {1, 2, false}, {1, 0, false}, {1, 1, true}, {0, 3, true}, {2, -1, true}}) {
        CellColumnChange change{from, to, true};
        dlg.OnCellColumnChanging(change);
        EXPECT_EQ(change.allow, allowed) << from << "->" << to;
        EXPECT_EQ(change.newColumn, to);
    }
}

} // namespace
} // namespace rfcal
