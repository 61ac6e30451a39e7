/*
 * Checks the slot cell that MakeCell builds against a table of slot snapshots. It covers the text,
 * the fill colour, and whether the PCB/IMEI edit is hidden. It also checks empty text tables,
 * colour conversion, line breaks in the drawn text, and a Snapshot taken after a real sequence of
 * Slot calls.
 */
#include <gtest/gtest.h>

#include "tarrowin/CellText.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_fakes/Texts.h"

namespace tarrowin {
namespace {

using fakes::T;

// Snapshot fields in order: number, port, state, percent, last error, OTP mark. A port of 0 gives
// the "remove all cards" text.
struct CellCase {
    SlotSnapshot slot;
    bool editVisible;
    std::string text;
    CellFill fill;
};

TEST(CellText, TextAndFillFollowTheState) {
    const AppInfo texts = fakes::LoadedTexts();
    // The error text is "F" plus the hex code with at least four digits: 1 gives F0001, 0x2500
    // gives F2500 and 0x11234 gives F11234.
    const CellCase cases[] = {
        {{1, 11, 0, 0, 0, false}, false, "Diag1:\r\n" + T(text::kIdle), CellFill::ButtonFace},
        {{2, 12, 1, 0, 0, false}, false, "Diag2:\r\n" + T(text::kArrived), CellFill::Yellow},
        {{3, 13, 2, 37, 0, true}, false, "Diag3:OTP\r\n" + T(text::kWorking) + " 37%", CellFill::Yellow},
        {{3, 13, 3, 5, 0, false}, false, "Diag3:\r\n" + T(text::kWorking) + " 5%", CellFill::Yellow},
        {{4, 14, 6, 99, 0, false}, false, "Diag4:\r\n" + T(text::kWorking) + " 99%", CellFill::Yellow},
        {{4, 14, 4, 0, 0, true}, false, "Diag4:OTP\r\n" + T(text::kOtpWritten), CellFill::Yellow},
        // State 7 shows the percent and never the OTP mark.
        {{6, 16, 7, 42, 0, true}, false, "Diag6:\r\n" + T(text::kWorking) + " 42%", CellFill::Yellow},
        {{5, 15, 8, 100, 0, true}, false, "Diag5:OTP\r\n" + T(text::kDone), CellFill::Green},
        {{2, 12, 9, 0, 0x2500, false}, false, "Diag2:\r\nF2500", CellFill::Red},
        {{7, 17, 9, 0, 1, false}, false, "Diag7:\r\nF0001", CellFill::Red},
        {{7, 17, 9, 0, 0x11234, true}, false, "Diag7:OTP\r\nF11234", CellFill::Red},
        {{8, 18, 10, 0, 0, false}, false, "Diag8:\r\nIt is can't be removed", CellFill::ButtonFace},
        {{8, 0, 10, 0, 0, false},
         false,
         "FAIL!Please remove all cards\r\nThen insert this card again!",
         CellFill::ButtonFace},
        // Beyond 120 %: no percent.
        {{9, 19, 12, 125, 0, false}, false, "Diag9:\r\n" + T(text::kBeyondTotal), CellFill::Blue},
        // State 5 and unknown states: the button face only.
        {{1, 11, 5, 0, 0, false}, false, "", CellFill::ButtonFace},
        {{1, 11, 11, 0, 0, false}, false, "", CellFill::ButtonFace},
        // A visible PCB/IMEI edit asks for the number, but a failed slot hides it.
        {{3, 13, 8, 0, 0, false}, true, "Diag3:\r\nPlease enter PCB/IMEI No", CellFill::Green},
        {{3, 13, 9, 0, 0x2700, false}, true, "Diag3:\r\nF2700", CellFill::Red},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.slot.state));
        const CellView cell = MakeCell(c.slot, texts, c.editVisible);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.fill, c.fill);
        // The edit is hidden exactly when the state is 9, whatever the edit's visibility.
        EXPECT_EQ(cell.hideEdit, c.slot.state == 9);
    }
}

// With no texts loaded, the label and the percent still appear around the empty state text, as "
// 12%" shows.
TEST(CellText, MissingTextsLeaveTheirPlaceEmpty) {
    const AppInfo empty;
    EXPECT_EQ(MakeCell({1, 11, 0, 0, 0, false}, empty, false).text, "Diag1:\r\n");
    EXPECT_EQ(MakeCell({1, 11, 2, 12, 0, false}, empty, false).text, "Diag1:\r\n 12%");
}

TEST(CellText, ColoursAreReadBlueInTheHighByte) {
    EXPECT_EQ(FillColor(CellFill::Yellow), (Rgb{255, 255, 0}));
    EXPECT_EQ(FillColor(CellFill::Green), (Rgb{0, 255, 0}));
    EXPECT_EQ(FillColor(CellFill::Red), (Rgb{255, 0, 0}));
    EXPECT_EQ(FillColor(CellFill::Blue), (Rgb{0, 0, 255}));
    EXPECT_FALSE(FillColor(CellFill::ButtonFace).has_value());
    EXPECT_EQ(FromColorRef(kStatusTextRef), (Rgb{0xE6, 0xFF, 0}));
    EXPECT_EQ(FromColorRef(kInfoTextRef), (Rgb{0, 0xFF, 0xFF}));
}

// Only a "\r\n" pair turns into "\n"; a lone "\r" or "\n" is kept.
TEST(CellText, DrawnTextBreaksLinesOnce) {
    EXPECT_EQ(DrawnText("Diag2:\r\nF2500"), "Diag2:\nF2500");
    EXPECT_EQ(DrawnText("a\rb\n"), "a\rb\n");
}

// Trace: port 13; job state 1; a BootRom event stores the mode word. BootRomJobCreated reads OTP
// from that word and zeroes the counter, so 40 of 100 bytes gives 40 %. The error row keeps
// 0x2101, and the job state sets 9. Snapshot of index 2 reports number 3.
TEST(CellText, SnapshotReadsTheRecord) {
    Slot slot;
    slot.Configure(13);
    slot.OnJobState(1);
    slot.OnDeviceEvent(0x331, 1); // OTP state 3
    slot.BootRomJobCreated();
    slot.OnProgress(40, 100);
    slot.OnJobError(0x2101);
    slot.OnJobState(9);
    const SlotSnapshot view = Snapshot(slot, 2);
    EXPECT_EQ(view.number, 3);
    EXPECT_EQ(view.port, 13);
    EXPECT_EQ(view.state, 9);
    EXPECT_EQ(view.percent, 40);
    EXPECT_EQ(view.lastError, 0x2101);
    EXPECT_TRUE(view.otp);
}

} // namespace
} // namespace tarrowin
