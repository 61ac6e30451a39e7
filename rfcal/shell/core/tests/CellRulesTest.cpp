/*
 * Checks the window-free rules behind the cell list, table-driven where many cases share one call.
 * They cover CellInfo defaults, the edited-value parser, rectangles for each part of a cell,
 * colour roles and selection, and how a CellListParent is asked before a focus move or an edit
 * start. RecordingParent logs each callback and lets a test veto, redirect or rewrite.
 */
#include "rfcal/CellColours.h"
#include "rfcal/CellLayout.h"
#include "rfcal/CellListRules.h"
#include "rfcal/EditedValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rfcal {
namespace {

// Reset returns every field set here to its default, including row and selected, but toolTip
// survives.
TEST(CalmiraCellInfo, ResetRestoresTheDefaultsButKeepsTheTooltip) {
    CellInfo info;
    info.text = "x";
    info.toolTip = "tip";
    info.format = 1;
    info.image = 3;
    info.checkState = 0x400;
    info.progressMax = 9;
    info.progressEdge = 0;
    info.row = 4;
    info.selected = true;
    info.Reset();
    EXPECT_EQ(info.text, "");
    EXPECT_EQ(info.toolTip, "tip");
    EXPECT_EQ(info.format, 0x8024u);
    EXPECT_EQ(info.image, -1);
    EXPECT_EQ(info.imageSelStyle, 4u);
    EXPECT_EQ(info.checkState, 0u);
    EXPECT_TRUE(info.imagePlain);
    EXPECT_TRUE(info.checkPlain);
    EXPECT_EQ(info.progressMax, -1);
    EXPECT_EQ(info.progressColor, 0xFF000000u);
    EXPECT_EQ(info.progressEdge, 10u);
    EXPECT_EQ(info.row, 0);
    EXPECT_FALSE(info.selected);
}

// Leading whitespace and one sign are taken, then digits up to the first non-digit, and results
// beyond the int32 range clamp to its ends. So "0x1F" gives 0, because reading stops at the x.
TEST(CalmiraEditedValue, ParsesLikeAtoiAndSaturates) {
    const std::vector<std::pair<const char *, std::int32_t>> cases{
        {"abc", 0},
        {"12abc", 12},
        {"0x1F", 0},
        {" -5", -5},
        {"+7", 7},
        {"2147483648", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"", 0},
        {"\t\n 42", 42},
        {"-2147483648", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"+-3", 0},
        {"- 3", 0},
        {"99999999999999999999999", 2147483647},
        {"007", 7},
    };
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(ParseEditedValue(text), value) << '"' << text << '"';
    }
}

CellRect Cell() { return CellRect{10, 20, 110, 40}; } // 100 x 20

TEST(CalmiraCellLayout, CheckBoxImageTextAndBarRectangles) {
    const ImageSize image{16, 16};
    CellInfo info;
    CellRect r;
    EXPECT_FALSE(CellCheckRect(info, Cell(), true, r));
    EXPECT_FALSE(CellImageRect(info, Cell(), &image, true, r));
    EXPECT_FALSE(CellProgressRect(info, Cell(), &image, true, r));
    EXPECT_EQ(CellTextRect(info, Cell(), &image), Cell());

    info.checkBox = true;
    // The box is as wide as the cell is high (20) and sits at the left. Centred, it starts at 10 +
    // (100 - 20) / 2 = 50. With the third argument false it reaches from the cell's left edge to
    // the box's right edge.
    ASSERT_TRUE(CellCheckRect(info, Cell(), true, r));
    EXPECT_EQ(r, (CellRect{10, 20, 30, 40}));
    info.checkCentred = true;
    ASSERT_TRUE(CellCheckRect(info, Cell(), true, r));
    EXPECT_EQ(r, (CellRect{50, 20, 70, 40}));
    ASSERT_TRUE(CellCheckRect(info, Cell(), false, r));
    EXPECT_EQ(r, (CellRect{10, 20, 70, 40}));
    EXPECT_EQ(CellTextRect(info, Cell(), &image), (CellRect{70, 20, 110, 40}));

    // An image after the check box sits without a gap.
    int list = 0;
    info.imageList = &list;
    info.image = 0;
    // The 16 by 16 image is centred vertically: (20 - 16) / 2 = 2 gives a top of 22 and a bottom
    // of 38. Without an image size there is no rectangle.
    ASSERT_TRUE(CellImageRect(info, Cell(), &image, true, r));
    EXPECT_EQ(r, (CellRect{70, 22, 86, 38}));
    EXPECT_FALSE(CellImageRect(info, Cell(), nullptr, true, r));

    info.checkBox = false;
    // Without a check box the image starts one pixel in, at 11. Centred, it starts at 53.
    ASSERT_TRUE(CellImageRect(info, Cell(), &image, true, r));
    EXPECT_EQ(r, (CellRect{11, 22, 27, 38}));
    info.imageCentred = true;
    ASSERT_TRUE(CellImageRect(info, Cell(), &image, true, r));
    EXPECT_EQ(r, (CellRect{53, 22, 69, 38}));
    info.imageCentred = false;

    // Taller than the cell by more than one: cut to the cell, top at the cell's top.
    const ImageSize tall{16, 30};
    ASSERT_TRUE(CellImageRect(info, Cell(), &tall, true, r));
    EXPECT_EQ(r, (CellRect{11, 20, 27, 40}));
    // Only one pixel taller than the cell, this image keeps its height of 21 with its top at the
    // cell's top. With the third argument true its right edge stops at 111; with false it stays at
    // 11 + 200 = 211.
    const ImageSize wide{200, 21};
    ASSERT_TRUE(CellImageRect(info, Cell(), &wide, true, r));
    EXPECT_EQ(r, (CellRect{11, 20, 111, 41}));
    ASSERT_TRUE(CellImageRect(info, Cell(), &wide, false, r));
    EXPECT_EQ(r.right, 211);
    info.imageList = nullptr;
    EXPECT_FALSE(CellImageRect(info, Cell(), &image, true, r));

    info.image = -1;
    info.progressMax = 10;
    // The bar lies one pixel in from the left, top and bottom and two from the right. With the
    // third argument true and the default progressEdge it moves two pixels further in on every
    // side; progressEdge 0 removes that extra inset.
    ASSERT_TRUE(CellProgressRect(info, Cell(), &image, false, r));
    EXPECT_EQ(r, (CellRect{11, 21, 108, 39}));
    ASSERT_TRUE(CellProgressRect(info, Cell(), &image, true, r));
    EXPECT_EQ(r, (CellRect{13, 23, 106, 37}));
    info.progressEdge = 0;
    ASSERT_TRUE(CellProgressRect(info, Cell(), &image, true, r));
    EXPECT_EQ(r, (CellRect{11, 21, 108, 39}));
}

TEST(CalmiraCellLayout, ProgressFillWidth) {
    const CellRect bar{0, 0, 100, 10};
    CellInfo info;
    const std::vector<std::tuple<int, int, int>> cases{
        {5, 10, 50}, {10, 10, 100}, {11, 10, 100}, {0, 10, 0}, {1, 3, 33}, {2147483600, 2147483647, 99}};
    for (const auto &[pos, max, fill] : cases) {
        info.progressPos = pos;
        info.progressMax = max;
        EXPECT_EQ(ProgressFillWidth(info, bar), fill) << pos << "/" << max;
    }
}

TEST(CalmiraCellLayout, EditRectangleOverTheTextArea) {
    // The edit box spans one pixel above the text area and two below it. Its right edge is cut to
    // the limit passed: 90 instead of 110.
    EXPECT_EQ(EditRect(CellRect{10, 20, 110, 40}, 500), (CellRect{10, 19, 110, 42}));
    EXPECT_EQ(EditRect(CellRect{10, 20, 110, 40}, 90), (CellRect{10, 19, 90, 42}));
}

TEST(CalmiraCellColours, BackgroundAndTextRoles) {
    CellInfo info;
    info.column = 1;
    info.row = 3;
    CellPaintState state;
    state.focusColumn = 1;
    state.hasFocus = true;
    state.fullRowSelect = true;
    // Unselected cells use the plain window roles. A selected cell in the focus column with focus
    // gets HotLight, or Window when the second argument is true. Other selected columns get
    // Highlight, and without focus they get BtnFace.
    EXPECT_EQ(CellBkColour(info, false, state), ColourRole::Window);
    EXPECT_EQ(CellTextColour(info, false, state), ColourRole::WindowText);
    info.selected = true;
    EXPECT_EQ(CellBkColour(info, false, state), ColourRole::HotLight);
    EXPECT_EQ(CellBkColour(info, true, state), ColourRole::Window);
    EXPECT_EQ(CellTextColour(info, false, state), ColourRole::HighlightText);
    info.column = 0;
    EXPECT_EQ(CellBkColour(info, false, state), ColourRole::Highlight);
    state.hasFocus = false;
    EXPECT_EQ(CellBkColour(info, false, state), ColourRole::BtnFace);
    EXPECT_EQ(CellTextColour(info, false, state), ColourRole::WindowText);
    // With cellFocus off, a hot cell gets a HotLight background. A row matching hotItem 3 gets
    // HotLight text when the second argument is true.
    state.cellFocus = false;
    info.hot = true;
    EXPECT_EQ(CellBkColour(info, false, state), ColourRole::HotLight);
    state.hotItem = 3;
    EXPECT_EQ(CellTextColour(info, true, state), ColourRole::HotLight);

    // AreaPlain is false only for the full-row selected cell here. Setting noSelect, or turning
    // full-row select off, each make it true.
    EXPECT_FALSE(AreaPlain(info, state));
    info.noSelect = true;
    EXPECT_TRUE(AreaPlain(info, state));
    state.fullRowSelect = false;
    info.noSelect = false;
    EXPECT_TRUE(AreaPlain(info, state));
}

// The row must be selected. Column 0 then needs only focus, while other columns also need full-row
// select, and showAlways makes up for missing focus.
TEST(CalmiraCellColours, SelectionNeedsTheRowTheColumnAndTheFocus) {
    // rowSelected, column, fullRow, focus, showAlways -> selected
    const std::vector<std::tuple<bool, int, bool, bool, bool, bool>> cases{
        {true, 0, false, true, false, true}, {true, 1, false, true, false, false},
        {true, 1, true, true, false, true},  {true, 1, true, false, false, false},
        {true, 1, true, false, true, true},  {false, 0, true, true, true, false},
    };
    for (const auto &[row, column, full, focus, always, selected] : cases) {
        EXPECT_EQ(IsCellSelected(row, column, full, focus, always), selected)
            << column << full << focus << always;
    }
}

// Logs each callback it gets. veto may alter the change request, and beginResult is returned from
// an edit start. rewrite is copied with its terminator into the edit buffer, so it must fit that
// buffer's capacity.
class RecordingParent : public CellListParent {
public:
    std::vector<std::string> calls;
    std::function<void(CellColumnChange &)> veto = [](CellColumnChange &) {};
    int beginResult = 0;
    std::string rewrite;

    void OnCellColumnChanging(CellColumnChange &change) override {
        calls.push_back("changing " + std::to_string(change.oldColumn) + "->" +
                        std::to_string(change.newColumn));
        veto(change);
    }
    int OnBeginLabelEdit(LabelEdit &edit) override {
        calls.push_back("begin " + std::string(edit.pszText) + " " + std::to_string(edit.cchTextMax));
        if (!rewrite.empty()) {
            std::memcpy(edit.pszText, rewrite.data(), rewrite.size() + 1);
        }
        return beginResult;
    }
};

TEST(CalmiraCellRules, FocusColumnMovesAskTheParent) {
    RecordingParent parent;
    // A target outside 0 to count - 1, or a first argument of false, gives nullopt without asking
    // the parent, so only the first call is logged. The parent can refuse a move or redirect it,
    // and the redirected column is returned.
    EXPECT_EQ(AskFocusColumnMove(true, 0, 1, 3, parent), 1);
    EXPECT_EQ(AskFocusColumnMove(true, 0, 3, 3, parent), std::nullopt);
    EXPECT_EQ(AskFocusColumnMove(true, 0, -1, 3, parent), std::nullopt);
    EXPECT_EQ(AskFocusColumnMove(false, 0, 1, 3, parent), std::nullopt);
    EXPECT_EQ(parent.calls, std::vector<std::string>{"changing 0->1"});
    parent.veto = [](CellColumnChange &c) { c.allow = false; };
    EXPECT_EQ(AskFocusColumnMove(true, 1, 2, 3, parent), std::nullopt);
    parent.veto = [](CellColumnChange &c) { c.newColumn = 2; };
    EXPECT_EQ(AskFocusColumnMove(true, 1, 0, 3, parent), 2);
}

TEST(CalmiraCellRules, TheParentMayRewriteOrRefuseAnEditStart) {
    RecordingParent parent;
    std::string text = "12";
    // The buffer offered to the parent holds 2048 characters for short text and 2400 for 600
    // characters. A rewrite by the parent replaces the caller's text, and only a parent result of
    // 1 refuses the edit.
    EXPECT_TRUE(OfferEditStart(parent, 4, 1, text));
    EXPECT_EQ(parent.calls.back(), "begin 12 2048");
    std::string longText(600, 'x');
    EXPECT_TRUE(OfferEditStart(parent, 4, 1, longText));
    EXPECT_EQ(parent.calls.back(), "begin " + std::string(600, 'x') + " 2400");
    parent.rewrite = "99";
    EXPECT_TRUE(OfferEditStart(parent, 4, 1, text));
    EXPECT_EQ(text, "99");
    for (const auto &[result, starts] :
         std::vector<std::pair<int, bool>>{{1, false}, {0, true}, {2, true}, {-1, true}}) {
        parent.beginResult = result;
        EXPECT_EQ(OfferEditStart(parent, 0, 0, text), starts) << result;
    }
}

TEST(CalmiraCellRules, FindFromAStartRowWithWrap) {
    // The search starts at the given row, wraps past the end and matches a prefix in any case, so
    // from row 5 "abc" is found back at row 3. Starts of -1 and 6 still find row 5. An empty
    // prefix returns an in-range start, or 0 for start 9. No match, or no rows, gives -1.
    const std::vector<std::string> rows{"10", "-5", "0x", "ABC", "abd", "7"};
    auto text = [&](int row) { return rows[static_cast<std::size_t>(row)]; };
    const std::vector<std::tuple<int, const char *, int>> cases{
        {0, "1", 0},  {1, "1", 0}, {3, "ab", 3}, {4, "AB", 4},  {5, "abc", 3},  {6, "7", 5},
        {-1, "7", 5}, {2, "", 2},  {9, "", 0},   {0, "zz", -1}, {0, "100", -1}, {0, "-5", 1},
    };
    for (const auto &[start, prefix, row] : cases) {
        EXPECT_EQ(FindCellRow(6, start, prefix, text), row) << start << " " << prefix;
    }
    EXPECT_EQ(FindCellRow(0, 0, "", text), -1);
}

TEST(CalmiraCellRules, ToolIdsTipsAndDisplayInfo) {
    // Cell (2, 1) gives tool id 2002 and (0, 0) gives 1. Tips longer than 79 characters are cut to
    // 79.
    EXPECT_EQ(CellToolId(2, 1), 2002);
    EXPECT_EQ(CellToolId(0, 0), 1);
    EXPECT_EQ(CutToolTipText(std::string(100, 't')).size(), 79u);
    EXPECT_EQ(CutToolTipText("short"), "short");

    CellInfo info;
    info.text = "abcdef";
    info.image = 3;
    info.checkBox = true;
    info.checkState = 0x400;
    char buffer[8] = "zzzzzzz";
    // The text is cut to the buffer size of 4, leaving three characters and a terminator. A check
    // box adds kLvifState to the mask, with state 0x2000 when checked and 0x1000 when not. Without
    // a check box the mask stays as requested.
    DisplayInfo request{kLvifText | kLvifImage, buffer, 4};
    FillDisplayInfo(info, request);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(request.iImage, 3);
    EXPECT_EQ(request.mask, kLvifText | kLvifImage | kLvifState);
    EXPECT_EQ(request.state, 0x2000u);
    EXPECT_EQ(request.stateMask, 0xF000u);

    info.checkState = 0;
    DisplayInfo unchecked{kLvifImage};
    FillDisplayInfo(info, unchecked);
    EXPECT_EQ(unchecked.state, 0x1000u);
    info.checkBox = false;
    DisplayInfo plain{kLvifImage};
    FillDisplayInfo(info, plain);
    EXPECT_EQ(plain.mask, kLvifImage);
}

TEST(CalmiraCellRules, AlignmentAndRowClipping) {
    EXPECT_EQ(ColumnAlignment(0), 0);
    EXPECT_EQ(ColumnAlignment(2), 1);
    EXPECT_EQ(ColumnAlignment(1), 2);
    EXPECT_EQ(ColumnAlignment(0x4003), 2);

    // first, last, top, perPage, count -> visible, first', last'
    const std::vector<std::tuple<int, int, int, int, int, bool, int, int>> cases{
        {5, 5, 0, 10, 100, true, 5, 5},      {0, 50, 10, 10, 100, true, 10, 20},
        {1, 2, 10, 10, 100, false, 1, 2},    {30, 40, 10, 10, 100, false, 30, 40},
        {95, 99, 90, 20, 100, true, 95, 99}, {2, 2, 0, 10, 3, true, 2, 2},
    };
    // Rows are clipped to the span shown from top, so 0 to 50 with top 10 and 10 per page becomes
    // 10 to 20. A range wholly outside that span returns false and is left as given.
    for (auto [first, last, top, perPage, count, visible, clippedFirst, clippedLast] : cases) {
        EXPECT_EQ(ClipRowsToView(first, last, top, perPage, count), visible);
        EXPECT_EQ(first, clippedFirst);
        EXPECT_EQ(last, clippedLast);
    }
}

} // namespace
} // namespace rfcal
