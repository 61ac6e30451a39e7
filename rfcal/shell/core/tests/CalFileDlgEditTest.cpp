/*
 * Drives in-place editing of the "Dec Value" column and checks which bytes reach the binary record
 * behind each file layout. ZeroFileDialog loads an all-zero file of a chosen size, so the size
 * picks the layout and every untouched field stays zero. Its Edit and Cell helpers call the same
 * label-edit and cell-info handlers that the list view uses. Each case edits one row, then looks
 * at the entry and at the repaints and message boxes recorded by RecordingView, or calls
 * ShowVersion to relist the record and see which field took the bytes.
 */
#include "RecordingView.h"

#include "rfcal/CalFileDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace rfcal {
namespace {

using testing::RecordingView;
using vrdn::testing::TempDir;

// Drops trailing blanks only, because listed names are padded. For an empty or all-blank text,
// find_last_not_of returns npos, npos + 1 wraps to 0, and the whole string is erased.
std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A dialog with an all-zero file of the given size read and listed.
struct ZeroFileDialog {
    // dlg is declared after dir and view, so both are constructed before dlg receives the view's
    // address and are destroyed after it. Reordering these members would break that order.
    explicit ZeroFileDialog(std::size_t size) : dlg(&view) {
        dlg.InitDialogMembers();
        dlg.filePath = dir.WriteFile("zero.bin", std::string(size, '\0')).string();
        EXPECT_TRUE(dlg.ReadRfFile());
    }
    // Ends an accepted edit of a Dec Value cell.
    void Edit(int row, const char *text, int column = 1) {
        // The text is copied into a mutable string because LabelEdit takes a non-const pointer;
        // the length passed does not count the terminator.
        std::string typed = text;
        LabelEdit edit{kLvifText, row, column, typed.data(), static_cast<int>(typed.size())};
        // Seeded with -7 so the check below proves the handler wrote 0 rather than leaving the
        // seed untouched.
        int result = -7;
        dlg.OnEndLabelEdit(edit, &result);
        EXPECT_EQ(result, 0);
    }
    // Fetches one cell's text as the list view would. Column 1 is the decimal value and column 2
    // the hex value, as the row test below shows.
    std::string Cell(int row, int column) {
        CellInfo info;
        info.row = row;
        info.column = column;
        dlg.OnGetCellInfo(info);
        return info.text;
    }
    TempDir dir;
    RecordingView view;
    CalFileDlg dlg;
};

// Describes one edit per layout. The file size selects the layout, row and typed drive Edit, and
// name and relisted are checked after the record is listed again.
struct WriteBackCase {
    std::size_t fileSize;
    int row;
    const char *typed;
    const char *name;      // the field the row stands for, blanks cut
    std::int32_t relisted; // what the next listing reads back from the record
};

class CalmiraWriteBack : public ::testing::TestWithParam<WriteBackCase> {};

// The edited row's entry takes the parsed value and exactly that row's
// field changes in the record, as a fresh listing of the record shows.
TEST_P(CalmiraWriteBack, StoresTheLowBytesIntoTheRowsField) {
    // The version code is kept here because ShowVersion needs it to relist the same layout.
    const WriteBackCase &c = GetParam();
    ZeroFileDialog d(c.fileSize);
    const int code = d.dlg.RfVersionCode;
    d.Edit(c.row, c.typed);
    // The entry keeps the full parsed number even when its field is narrower. An empty text is
    // expected to read as 0.
    EXPECT_EQ(std::to_string(d.dlg.fieldEntries[c.row].value), *c.typed != 0 ? c.typed : "0");
    EXPECT_EQ(d.view.events.back(),
              "invalidate:" + std::to_string(c.row) + "-" + std::to_string(c.row) + "/2");
    EXPECT_TRUE(d.view.messages.empty());

    // Relisting reads every field back from the record bytes, so a value too wide for its field
    // now shows truncated.
    d.dlg.ShowVersion(code);
    ASSERT_GT(d.dlg.fieldEntries.size(), static_cast<std::size_t>(c.row));
    EXPECT_EQ(Trimmed(d.dlg.fieldEntries[c.row].name), c.name);
    // Every other row must still read 0, which catches a write that lands in the wrong field or
    // spills into a neighbouring one.
    for (std::size_t row = 0; row < d.dlg.fieldEntries.size(); ++row) {
        EXPECT_EQ(d.dlg.fieldEntries[row].value, row == static_cast<std::size_t>(c.row) ? c.relisted : 0)
            << "row " << row;
    }
}

// Worked truncations: 258 is 0x102, whose low byte gives 2. 70000 is 0x11170, whose low 16 bits
// 0x1170 give 4464. 300 is 0x12C, giving 0x2C = 44. 40000 in 16 signed bits is 40000 − 65536 =
// −25536. −1 in TxIQDACGain reads back as 255. Values such as −70000 come back whole.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CalmiraWriteBack,
    ::testing::Values(
        // v7
        WriteBackCase{3700, 0, "258", "hdr.CalibFileVerMaj", 2},
        WriteBackCase{3700, 2904, "-1", "indCalibMeas.BoardRev", -1},
        WriteBackCase{3700, 25, "7", "depCalibMeas.RfBandParams[0].AntennaPwrIndex[0][0]", 7},
        WriteBackCase{3700, 616, "8", "depCalibMeas.RfBandParams[1].AntennaPwrIndex[0][0]", 8},
        WriteBackCase{3700, 1798, "9", "indCalibMeas.NumIQ_freq", 9},
        WriteBackCase{3700, 2900, "-1", "indCalibMeas.TxIQDACGain", 255},
        // v6
        WriteBackCase{2184, 97, "-3", "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[0][0]", -3},
        WriteBackCase{2184, 113, "4", "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[1][0]", 4},
        WriteBackCase{2184, 352, "5", "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[15][15]", 5},
        WriteBackCase{2184, 353, "70000", "depCalibMeas.RfBandParams[0].CompBetaCD", 4464},
        WriteBackCase{2184, 1067, "300", "indCalibMeas.RxPgcSegSize", 44},
        WriteBackCase{2184, 1082, "-70000", "indCalibMeas.Init3G_0", -70000},
        WriteBackCase{2184, 1097, "123456789", "indCalibMeas.Init3G_15", 123456789},
        WriteBackCase{2184, 1867, "-2", "indCalibMeas.BoardRev", -2},
        // v6 dep and ind
        WriteBackCase{1264, 1066, "6", "depCalibMeas.RfBandParams[2].TXPwrOffset4HSDPABackoffAtMax", 6},
        WriteBackCase{936, 87, "-9", "indCalibMeas.RfBandParams[0].TxVgaTempPwrComp[1][0]", -9},
        WriteBackCase{936, 183, "10", "indCalibMeas.RfBandParams[0].TxVgaTempFreqComp[0][0]", 10},
        // v5
        WriteBackCase{1100, 33, "11", "depCalibMeas.RfBandParams[0].RxPgcSeg11MeasVal", 11},
        WriteBackCase{1100, 318, "12", "depCalibMeas.RfBandParams[1].RxPgcSeg11MeasVal", 12},
        WriteBackCase{1100, 603, "13", "depCalibMeas.RfBandParams[2].RxPgcSeg11MeasVal", 13},
        WriteBackCase{1100, 884, "-70000", "indCalibMeas.RxPgcRefVal", -70000},
        WriteBackCase{1100, 907, "2147483647", "indCalibMeas.BoardRev", 2147483647},
        // v3
        WriteBackCase{1064, 16, "14", "RfBandParams[0].RxPgcSeg1MeasVal", 14},
        WriteBackCase{1064, 225, "15", "RfBandParams[0].QoffsetFhigh", 15},
        WriteBackCase{1064, 226, "16", "RfBandParams[1].RxPgcSeg1MeasVal", 16},
        WriteBackCase{1064, 856, "17", "RampUp1", 17}, WriteBackCase{1064, 873, "-70000", "BoardRev", -70000},
        // v2
        WriteBackCase{312, 10, "300", "RxPgcSegSize", 44},
        WriteBackCase{312, 11, "40000", "RxPgcSegMinVal", -25536},
        WriteBackCase{312, 12, "-70000", "RxPgcRefVal", -70000},
        WriteBackCase{312, 64, "18", "TxVgaTempCompM30m11Flow", 18},
        WriteBackCase{312, 217, "19", "UnusedPaddingA", 19},
        // v1
        WriteBackCase{168, 2, "70000", "AfcDac25c", 4464}, WriteBackCase{168, 3, "20", "p1ppmDacOff", 20},
        WriteBackCase{168, 4, "21", "n1ppmDacOff", 21}, WriteBackCase{168, 103, "-70000", "BoardRev", -70000},
        // an accepted empty text stores 0 over a value
        WriteBackCase{168, 0, "", "CalibFileVerMaj", 0}));

// The decimal column shows the parsed value while the hex column shows the stored bits. Typing
// "258" keeps 258 beside 0x2, and "-2" in AfcDac25c shows 0xFFFE.
TEST(CalmiraWriteBackRows, EditedRowShowsTheParsedValueAndTheStoredBits) {
    const std::vector<std::tuple<std::size_t, int, const char *, const char *, const char *>> cases{
        {3700, 0, "258", "258", "0x2"},
        {3700, 2904, "-1", "-1", "0xFFFFFFFF"},
        {168, 2, "-2", "-2", "0xFFFE"},
        {168, 0, "300", "300", "0x2C"},
    };
    for (const auto &[size, row, typed, dec, hex] : cases) {
        ZeroFileDialog d(size);
        d.Edit(row, typed);
        EXPECT_EQ(d.Cell(row, 1), dec) << typed;
        EXPECT_EQ(d.Cell(row, 2), hex) << typed;
    }
}

// A dep file is the first 1264 bytes of the 2184-byte v6 record. An ind file is the 16 header
// bytes plus the last 920 (2184 − 1264 = 936 − 16 = 920). Edits made through either layout must
// land on the same offsets of the shared record.
TEST(CalmiraWriteBackRows, SectionFilesWriteTheSameBytesAsTheWholeVersion6Record) {
    ZeroFileDialog whole(2184);
    ZeroFileDialog dep(1264);
    ZeroFileDialog ind(936);
    whole.Edit(500, "-5");
    dep.Edit(500, "-5");
    EXPECT_EQ(whole.dlg.sNewCalibMeasVer6.bytes, dep.dlg.sNewCalibMeasVer6.bytes);

    ZeroFileDialog whole2(2184);
    whole2.Edit(1067, "77");
    // The dep listing has 1067 rows, ending at row 1066, so row 1067 of the whole listing is the
    // first row past it; here it must match row 12 of the ind listing.
    ind.Edit(12, "77");
    EXPECT_EQ(whole2.dlg.sNewCalibMeasVer6.bytes, ind.dlg.sNewCalibMeasVer6.bytes);
    // Writing −1 into every ind row, header rows included, sets every bit that the ind layout
    // covers.
    for (int row = 0; row < 813; ++row) {
        ind.Edit(row, "-1");
    }
    // The dep section lies between the 16 header bytes and the ind section.
    const auto &bytes = ind.dlg.sNewCalibMeasVer6.bytes;
    // 16 + 1248 = 1264, the dep file size, so this range spans exactly the bytes that an ind edit
    // must not reach.
    EXPECT_TRUE(std::all_of(bytes.begin() + 16, bytes.begin() + 16 + 1248, [](auto b) { return b == 0; }));
}

TEST(CalmiraWriteBackRows, EditsThatChangeNothing) {
    ZeroFileDialog d(3700);
    d.Edit(0, "5");
    const auto before = d.dlg.sNewCalibMeasVer7.bytes;

    LabelEdit cancelled{kLvifText, 0, 1, nullptr, 3}; // Escape: no text, the typed length kept
    int result = -1;
    // A cancelled edit still answers 0 and repaints its row, but stores nothing.
    d.dlg.OnEndLabelEdit(cancelled, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(d.view.events.back(), "invalidate:0-0/2");
    // Edits in column 0 or 2 are ignored, as are edits at row 2905 (one past the last v7 row,
    // 2904) or at row −1. Edit still sees result 0 for each of them.
    d.Edit(0, "9", 0);
    d.Edit(0, "9", 2);
    d.Edit(2905, "9");
    d.Edit(-1, "9");
    // Row −1 is repainted as given, so the repaint does not depend on the row being valid.
    EXPECT_EQ(d.view.events.back(), "invalidate:-1--1/2");
    EXPECT_EQ(d.dlg.fieldEntries[0].value, 5);
    EXPECT_EQ(d.dlg.sNewCalibMeasVer7.bytes, before);
    EXPECT_TRUE(d.view.messages.empty());
}

// In the v1 and v2 layouts, a listing row beyond the layout's fields changes only its entry. The
// record bytes stay as they were, and a message box names the layout.
TEST(CalmiraWriteBackRows, RowsPastAVersion1Or2LayoutStoreNothingAndAskHowThisHappened) {
    struct Case {
        std::size_t size;
        const char *message;
    };
    for (const Case &c : {Case{168, "Struct1 Outside boundaries! How did this happen?"},
                          Case{312, "Struct2 Outside boundaries! How did this happen?"}}) {
        ZeroFileDialog d(c.size);
        const std::size_t rows = d.dlg.fieldEntries.size();
        // The real last row stores without any message, so the box can only come from the added
        // row.
        d.Edit(static_cast<int>(rows) - 1, "1");
        EXPECT_TRUE(d.view.messages.empty());
        // Grows the listing by hand so that one row maps to no field.
        d.dlg.fieldEntries.emplace_back("extra", 0, 1);
        const auto before = d.dlg.sNewCalibMeasVer1.bytes;
        const auto before2 = d.dlg.sNewCalibMeasVer2.bytes;
        d.Edit(static_cast<int>(rows), "42");
        EXPECT_EQ(d.dlg.fieldEntries[rows].value, 42);
        EXPECT_EQ(d.dlg.sNewCalibMeasVer1.bytes, before);
        EXPECT_EQ(d.dlg.sNewCalibMeasVer2.bytes, before2);
        ASSERT_EQ(d.view.messages, std::vector<std::string>{c.message});
        // The box comes before the repaint of the row.
        EXPECT_EQ(d.view.events[d.view.events.size() - 2], std::string("message:") + c.message);
    }
    // The v3 layout shows no box for such a row.
    ZeroFileDialog v3(1064);
    v3.dlg.fieldEntries.emplace_back("extra", 0, 1);
    v3.Edit(874, "1");
    EXPECT_TRUE(v3.view.messages.empty());
}

// The clipboard takes textDump as built by the last listing. An edit changes the entry and the
// record but not the dump, so the copied text still shows 0 for the edited row.
TEST(CalmiraWriteBackRows, AfterAnEditTheClipboardStillGetsTheLastListing) {
    ZeroFileDialog d(168);
    const std::string dump = d.dlg.textDump;
    d.Edit(0, "9");
    d.dlg.OnCopyToClipboard();
    EXPECT_EQ(d.view.clipboard, dump);
    EXPECT_NE(dump.find("  CalibFileVerMaj        \t0\r\n"), std::string::npos);
}

} // namespace
} // namespace rfcal
