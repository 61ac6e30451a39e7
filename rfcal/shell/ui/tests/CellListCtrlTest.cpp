/*
 * Tests the cell list control and its model against a host whose table parent records each call as
 * a string, such as "changing 0->1", "begin r,c text" and "end r,c text"; cells read rRcC unless a
 * test sets attributes. The cases cover the parent's veto on focus-column moves and keys that must
 * stay in the list. They also cover where an edit may start and how each way of ending it is
 * reported, and type-ahead and parent-driven finds. The rest cover tooltips, column scrolling,
 * empty text, cell layout rectangles, and the model under Qt's model tester.
 */
#include "ListHost.h"

#include "calmira_ui/CellEdit.h"
#include "calmira_ui/CellListModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>

namespace rfcal::ui {
namespace {

using testing::ListHost;

TEST(CalmiraCellList, FocusColumnUnderTheDialogsVeto) {
    ListHost host;
    // With vetoOuterColumns set, the parent refuses a move of the focus column from 1 to 0 or 2,
    // as the calls below show.
    host.parent.vetoOuterColumns = true;
    host.Click(0, 0);
    EXPECT_EQ(host.list.GetFocusColumn(), 0);
    QTest::keyClick(&host.list, Qt::Key_Right);
    EXPECT_EQ(host.list.GetFocusColumn(), 1);
    QTest::keyClick(&host.list, Qt::Key_Right);
    QTest::keyClick(&host.list, Qt::Key_Left);
    host.Click(3, 2);
    host.Click(3, 0);
    EXPECT_EQ(host.list.GetFocusColumn(), 1);
    // Each move is asked for before it is made. Refused moves leave the focus at column 1, yet the
    // clicks are still reported to the parent.
    EXPECT_EQ(host.parent.calls, (std::vector<std::string>{"changing 0->0", "click 0,0", "changing 0->1",
                                                           "changing 1->2", "changing 1->0", "changing 1->2",
                                                           "click 3,2", "changing 1->0", "click 3,0"}));
}

TEST(CalmiraCellList, LeftAndRightNeverScrollNorLeaveTheList) {
    ListHost host;
    host.list.setColumnWidth(2, 400); // wider than the view: a horizontal scroll bar exists
    QApplication::processEvents();
    const int scrolled = host.list.horizontalScrollBar()->value();
    // From column 0, Left twice changes nothing and Right twice reaches column 2. Every key is
    // accepted, so none moves focus out of the list.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&host.list, &press);
        EXPECT_TRUE(press.isAccepted());
    }
    EXPECT_EQ(host.list.GetFocusColumn(), 2);
    // Column 2 is the last, so this Right is refused, but it is still accepted.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&host.list, &right);
    EXPECT_TRUE(right.isAccepted());
    EXPECT_EQ(host.list.GetFocusColumn(), 2);
    // Only the move into column 2 may bring it into view; the refused one changes nothing.
    const int afterMoves = host.list.horizontalScrollBar()->value();
    QApplication::sendEvent(&host.list, &right);
    EXPECT_EQ(host.list.horizontalScrollBar()->value(), afterMoves);
    EXPECT_GE(afterMoves, scrolled);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    host.list.SetEditOnReturn(false);
    QApplication::sendEvent(&host.list, &enter);
    // With edit-on-Return off, the list still consumes Return.
    EXPECT_TRUE(enter.isAccepted());
}

TEST(CalmiraCellList, EditStartsOnlyWhereTheRulesAllow) {
    struct Case {
        const char *name;
        std::function<void(ListHost &)> setup;
        int row;
        int column;
        bool opens;
    };
    // beginResult 1 refuses the edit; 2, like the default, lets it start.
    const std::vector<Case> cases{
        {"editable cell", [](ListHost &) {}, 2, 1, true},
        {"not editable", [](ListHost &) {}, 2, 0, false},
        {"column of 4 px", [](ListHost &h) { h.list.setColumnWidth(1, 4); }, 2, 1, false},
        {"refused by the parent", [](ListHost &h) { h.parent.beginResult = 1; }, 2, 1, false},
        {"other begin result", [](ListHost &h) { h.parent.beginResult = 2; }, 2, 1, true},
        {"double click off", [](ListHost &h) { h.list.SetEditOnDblClick(false); }, 2, 1, false},
    };
    for (const Case &c : cases) {
        ListHost host;
        c.setup(host);
        if (std::string(c.name) == "column of 4 px") {
            // A column 4 px wide is too narrow for an editor, so BeginCellEdit returns null.
            EXPECT_EQ(host.list.BeginCellEdit(c.row, c.column), nullptr) << c.name;
            continue;
        }
        host.DoubleClick(c.row, c.column);
        EXPECT_EQ(host.list.GetActiveEdit() != nullptr, c.opens) << c.name;
    }
    ListHost host;
    // Rows 20 and -1 and column 3 lie outside the default host's list.
    EXPECT_EQ(host.list.BeginCellEdit(20, 1), nullptr);
    EXPECT_EQ(host.list.BeginCellEdit(-1, 1), nullptr);
    EXPECT_EQ(host.list.BeginCellEdit(0, 3), nullptr);
}

TEST(CalmiraCellList, CheckBoxesAndImagesStartNoEdit) {
    ListHost host;
    CellImageList images{QPixmap(16, 16)};
    host.list.SetImageList(&images);
    // Row 1 gets a check box in every cell and row 2 gets image 0.
    host.parent.attributes = [](CellInfo &info) {
        if (info.row == 1) {
            info.checkBox = true;
        }
        if (info.row == 2) {
            info.image = 0;
        }
    };
    const QRect cell1 = host.list.visualRect(host.list.model()->index(1, 1));
    const QRect cell2 = host.list.visualRect(host.list.model()->index(2, 1));
    QTest::mouseClick(host.list.viewport(), Qt::LeftButton, {}, cell1.topLeft() + QPoint(4, 4));
    QTest::mouseDClick(host.list.viewport(), Qt::LeftButton, {}, cell1.topLeft() + QPoint(4, 4));
    // A double click on row 1's check box opens no editor, and neither does one on row 2's image
    // below.
    EXPECT_EQ(host.list.GetActiveEdit(), nullptr);
    const QPoint onImage(cell2.left() + 5, cell2.center().y());
    QTest::mouseClick(host.list.viewport(), Qt::LeftButton, {}, onImage);
    QTest::mouseDClick(host.list.viewport(), Qt::LeftButton, {}, onImage);
    EXPECT_EQ(host.list.GetActiveEdit(), nullptr);
    // 45 px further right, past the 16-px image, the same cell opens an editor.
    QTest::mouseDClick(host.list.viewport(), Qt::LeftButton, {}, onImage + QPoint(45, 0));
    EXPECT_NE(host.list.GetActiveEdit(), nullptr);
}

TEST(CalmiraCellList, EditEndsInOrderWithItsKey) {
    struct Case {
        const char *name;
        std::function<void(ListHost &, CellEdit *)> end;
        std::string endCall;
        int key;
        int typedLength;
    };
    // Each case types 77 into row 4's editor and ends the edit a different way. Only Escape
    // reports the text as null. Only Return and Escape leave a last end key, 13 and 27; every
    // other ending leaves 0.
    const std::vector<Case> cases{
        {"return", [](ListHost &, CellEdit *e) { QTest::keyClick(e, Qt::Key_Return); }, "end 4,1 77", 13, 2},
        {"escape", [](ListHost &, CellEdit *e) { QTest::keyClick(e, Qt::Key_Escape); }, "end 4,1 (null)", 27,
         2},
        {"click elsewhere", [](ListHost &h, CellEdit *) { h.Click(6, 2); }, "end 4,1 77", 0, 2},
        {"focus to a button", [](ListHost &h, CellEdit *) { h.other.setFocus(Qt::MouseFocusReason); },
         "end 4,1 77", 0, 2},
        {"wheel",
         [](ListHost &h, CellEdit *) {
             QWheelEvent wheel(QPointF(10, 10), h.list.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                               QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(h.list.viewport(), &wheel);
         },
         "end 4,1 77", 0, 2},
        {"scroll", [](ListHost &h, CellEdit *) { h.list.verticalScrollBar()->setValue(3); }, "end 4,1 77", 0,
         2},
        {"new edit", [](ListHost &h, CellEdit *) { h.list.BeginCellEdit(5, 1); }, "end 4,1 77", 0, 2},
    };
    for (const Case &c : cases) {
        // 60 rows give the vertical bar room to move to 3 in the scroll case.
        ListHost host(60);
        host.DoubleClick(4, 1);
        CellEdit *edit = host.list.GetActiveEdit();
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(edit->selectedText(), "r4c1") << c.name;
        EXPECT_TRUE(edit->hasFocus()) << c.name;
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << c.name;
        QTest::keyClicks(edit, "77");
        // Calls made while opening are dropped, so only the ending is checked.
        host.parent.calls.clear();
        c.end(host, edit);
        std::vector<std::string> ends;
        std::copy_if(host.parent.calls.begin(), host.parent.calls.end(), std::back_inserter(ends),
                     [](const std::string &call) { return call.starts_with("end "); });
        EXPECT_EQ(ends, std::vector<std::string>{c.endCall}) << c.name;
        EXPECT_EQ(host.list.GetLastEndKey(), c.key) << c.name;
        // Even the cancelled end leaves endTextMax at the two typed characters.
        EXPECT_EQ(host.parent.endTextMax, c.typedLength) << c.name;
        EXPECT_FALSE(edit->isVisible()) << c.name;
    }
}

TEST(CalmiraCellList, EditorKeepsItsKeysAndMayOnlyTellTheParent) {
    ListHost host;
    host.DoubleClick(1, 1);
    CellEdit *edit = host.list.GetActiveEdit();
    ASSERT_NE(edit, nullptr);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    // The editor takes Delete and clears its selected text instead of letting the key reach the
    // list.
    EXPECT_TRUE(del.isAccepted());
    EXPECT_EQ(edit->text(), "");
    QTest::keyClicks(edit, "5");
    // With end-on-kill-focus off, losing focus only sends the parent a killfocus call, and the
    // editor stays open.
    host.list.SetEndEditOnKillFocus(false);
    host.parent.calls.clear();
    host.other.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(host.parent.calls, std::vector<std::string>{"killfocus"});
    EXPECT_EQ(host.list.GetActiveEdit(), edit);
    // EndActiveEdit(true) ends the edit as cancelled: the parent gets null text and focus returns
    // to the list.
    host.list.EndActiveEdit(true);
    EXPECT_EQ(host.parent.calls.back(), "end 1,1 (null)");
    EXPECT_EQ(host.list.GetActiveEdit(), nullptr);
    EXPECT_TRUE(host.list.hasFocus());
}

TEST(CalmiraCellList, AnEditOpenWhenTheListGoesIsDropped) {
    testing::TableParent parent;
    QWidget window;
    auto *list = new CellListCtrl(&parent, &window);
    list->setGeometry(0, 0, 300, 200);
    list->AddColumn("A", 100, 0);
    list->AddColumn("B", 100, 0);
    list->SetItemCount(5);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(list->BeginCellEdit(1, 1), nullptr);
    delete list;
    // Pending events run here, so any end that was deferred would have arrived before the check.
    QApplication::processEvents();
    EXPECT_EQ(parent.calls, std::vector<std::string>{"begin 1,1 r1c1"});
}

TEST(CalmiraCellList, FindToolIdsCheckStatesAndHeaderClicks) {
    ListHost host;
    host.parent.attributes = [](CellInfo &info) {
        if (info.column == 1) {
            info.text = info.row == 7 ? "Abc" : "x" + std::to_string(info.row);
        }
        info.checkBox = info.column == 2;
        info.checkState = info.row == 3 ? 0x400u : 0u;
        info.toolTip = std::string(100, 't');
    };
    host.list.SetFindColumn(1);
    // "ab" finds "Abc" in row 7, so the match ignores case. "zz" matches nothing and leaves the
    // focus where it is.
    host.list.keyboardSearch("ab");
    EXPECT_EQ(host.list.GetFocusedRow(), 7);
    host.list.keyboardSearch("zz");
    EXPECT_EQ(host.list.GetFocusedRow(), 7);

    EXPECT_EQ(host.list.ToolHitTest(host.Centre(2, 1)), 2002);
    EXPECT_EQ(host.list.ToolHitTest(host.Centre(0, 0)), 1);
    EXPECT_EQ(host.list.ToolHitTest(QPoint(299, 249)), -1);

    const QAbstractItemModel *model = host.list.model();
    // Row 3's check state 0x400 reads as Qt::Checked and 0 reads as unchecked. Columns without a
    // check box have no check state at all.
    EXPECT_EQ(model->data(model->index(3, 2), Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(model->data(model->index(4, 2), Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_FALSE(model->data(model->index(4, 1), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model->data(model->index(7, 1), Qt::DisplayRole), QVariant(QString("Abc")));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant(QString("B")));
    EXPECT_EQ(host.list.GetColumnAlignment(1), 2);

    QHeaderView *header = host.list.horizontalHeader();
    for (const int x : {50, 150, 290}) {
        Q_EMIT header->customContextMenuRequested(QPoint(x, 5));
    }
    // x 50 and 150 fall in columns 0 and 1. x 290 lies past the last column, so the parent is told
    // -1.
    EXPECT_EQ(host.parent.calls, (std::vector<std::string>{"header 0", "header 1", "header -1"}));
}

TEST(CalmiraCellList, TooltipsAreOffUntilEnabled) {
    ListHost host;
    host.parent.attributes = [](CellInfo &info) { info.toolTip = std::string(100, 't'); };
    const QPoint at = host.Centre(1, 1);
    QHelpEvent help(QEvent::ToolTip, at, host.list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(host.list.viewport(), &help);
    // An event left unaccepted means no tooltip was shown.
    EXPECT_FALSE(help.isAccepted());
    host.list.EnableToolTips(true);
    QHelpEvent shown(QEvent::ToolTip, at, host.list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(host.list.viewport(), &shown);
    EXPECT_TRUE(shown.isAccepted());
}

// Six columns of 150 px in a view 298 px wide: a column asked for is brought
// to the left edge, whether the bar counts columns or pixels.
TEST(CalmiraCellList, EnsureColumnVisibleBringsTheColumnToTheLeftEdge) {
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        testing::TableParent parent;
        QWidget window;
        CellListCtrl list(&parent, &window);
        list.setHorizontalScrollMode(mode);
        for (int c = 0; c < 6; ++c) {
            list.AddColumn(QString::number(c), 150, 0);
        }
        list.SetItemCount(3);
        list.setGeometry(0, 0, 300, 200);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Fixing the viewport width makes it exactly 298 px, whatever the frame takes.
        list.viewport()->setFixedWidth(298);
        ASSERT_EQ(list.viewport()->width(), 298);
        list.EnsureColumnVisible(2);
        EXPECT_EQ(list.columnViewportPosition(2), 0) << mode;
        list.EnsureColumnVisible(0);
        EXPECT_EQ(list.columnViewportPosition(0), 0) << mode;
        list.EnsureColumnVisible(1); // visible in part: to the left edge
        EXPECT_EQ(list.columnViewportPosition(1), 0) << mode;
        // -1 is ignored, and column 1 stays at the left edge.
        list.EnsureColumnVisible(-1);
        EXPECT_EQ(list.columnViewportPosition(1), 0) << mode;
    }
}

// A refused edit scrolls nothing, so the edit that is open stays open.
TEST(CalmiraCellList, ARefusedEditLeavesTheOpenOneAlone) {
    ListHost host(200);
    host.DoubleClick(1, 1);
    CellEdit *edit = host.list.GetActiveEdit();
    ASSERT_NE(edit, nullptr);
    host.parent.calls.clear();
    const int top = host.list.verticalScrollBar()->value();
    EXPECT_EQ(host.list.BeginCellEdit(150, 0), nullptr); // not editable, far below
    host.list.setColumnWidth(1, 4);
    EXPECT_EQ(host.list.BeginCellEdit(150, 1), nullptr); // too narrow
    host.list.setColumnWidth(1, 80);
    host.parent.beginResult = 1;
    EXPECT_EQ(host.list.BeginCellEdit(150, 1), nullptr); // refused by the parent
    EXPECT_EQ(host.list.GetActiveEdit(), edit);
    EXPECT_EQ(host.list.verticalScrollBar()->value(), top);
    // Only the cell the parent refused got as far as a begin call. The cell that is not editable
    // and the cell that is too narrow were turned down before the parent was asked.
    EXPECT_EQ(host.parent.calls, std::vector<std::string>{"begin 150,1 r150c1"});
    host.parent.beginResult = 0;
    ASSERT_NE(host.list.BeginCellEdit(150, 1), nullptr); // an edit that starts accepts the open one
    EXPECT_EQ(host.parent.calls[1], "begin 150,1 r150c1");
    // The new edit's begin is asked before the open edit is ended.
    EXPECT_EQ(host.parent.calls[2], "end 1,1 r1c1");
}

// Typed keys make one prefix: "12" lands on the row beginning with "12",
// not on the first one beginning with "2".
TEST(CalmiraCellList, TypeAheadSearchesForTheKeysTypedTogether) {
    ListHost host;
    host.parent.attributes = [](CellInfo &info) {
        // Row r shows texts[r % 7] in column 1, so rows 4, 5, 8 and 13 read "120", "12", "2" and
        // "3".
        const char *texts[] = {"7", "2", "15", "21", "120", "12", "3"};
        if (info.column == 1) {
            info.text = texts[info.row % 7];
        }
    };
    host.list.SetFindColumn(1);
    host.Click(0, 0);
    QTest::keyClicks(&host.list, "12");
    EXPECT_EQ(host.list.GetFocusedRow(), 4);
    // A pause before each key: "1" keeps row 4, then "2" alone goes on to row 8.
    QTest::keyClicks(&host.list, "12", Qt::NoModifier, QApplication::keyboardInputInterval() + 100);
    EXPECT_EQ(host.list.GetFocusedRow(), 8);
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(&host.list, "3");
    // Row 6 also reads "3" but lies above the focus; the search goes on from row 8 to row 13.
    EXPECT_EQ(host.list.GetFocusedRow(), 13);
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(&host.list, "99");
    // No row begins with "99", so the focus stays on row 13.
    EXPECT_EQ(host.list.GetFocusedRow(), 13);
}

// Find column -2: the parent answers every find, with the text typed so far
// and the focused row; the list's own search never runs.
class FindingParent : public testing::TableParent {
public:
    std::vector<std::string> finds;
    int answer = -1;
    int OnFindItem(const FindItem &find) override {
        // Records each request as prefix@start row flags n.
        finds.push_back(std::string(find.psz) + "@" + std::to_string(find.iStart) + " flags " +
                        std::to_string(find.flags));
        return answer;
    }
};

TEST(CalmiraCellList, FindColumnMinusTwoLeavesTheFindToTheParent) {
    FindingParent parent;
    QWidget window;
    CellListCtrl list(&parent, &window);
    list.setGeometry(0, 0, 300, 250);
    list.AddColumn("A", 100, 0);
    list.AddColumn("B", 80, 0);
    list.SetItemCount(20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list.setFocus();
    list.SetFindColumn(-2);
    list.setCurrentIndex(list.model()->index(3, 0));
    parent.answer = -1;
    QTest::keyClicks(&list, "r1");
    EXPECT_EQ(list.GetFocusedRow(), 3); // the list's own search would find r1c0
    parent.answer = 9;
    QTest::keyClicks(&list, "x");
    // The parent's answer, row 9, becomes the focused row. Every find carried the whole typed
    // prefix and start row 3.
    EXPECT_EQ(list.GetFocusedRow(), 9);
    EXPECT_EQ(parent.finds, (std::vector<std::string>{"r@3 flags 10", "r1@3 flags 10", "r1x@3 flags 10"}));
}

TEST(CalmiraCellList, EmptyTextFromAStringResource) {
    ListHost host(0);
    host.list.SetEmptyText(101u);
    const QImage withText = host.list.viewport()->grab().toImage();
    host.list.SetEmptyText(7u);
    const QImage without = host.list.viewport()->grab().toImage();
    EXPECT_NE(withText, without);
    host.list.SetEmptyText(QString("&About Calmira..."));
    // The text given directly draws exactly as resource 101 did, while resource 7 drew something
    // different.
    EXPECT_EQ(host.list.viewport()->grab().toImage(), withText);
}

// The (row, column) forms ask for the cell first and fail outside the list.
TEST(CalmiraCellList, LayoutByRowAndColumn) {
    ListHost host;
    CellImageList images{QPixmap(16, 16)};
    host.list.SetImageList(&images);
    host.parent.attributes = [](CellInfo &info) {
        info.checkBox = info.row == 1;
        info.image = info.row == 2 ? 0 : -1;
        info.progressMax = info.row == 3 ? 10 : -1;
        info.progressPos = 5;
    };
    const int h = host.list.rowHeight(1) - 1; // a cell is a row less its grid line
    CellRect rect;
    ASSERT_TRUE(host.list.GetCellCheckRect(1, 1, true, rect));
    // The check box is a square as tall as the cell, starting at column 1's left edge, x 100.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right, 100 + h);
    EXPECT_FALSE(host.list.GetCellCheckRect(2, 1, true, rect));
    ASSERT_TRUE(host.list.GetCellTextRect(1, 1, rect));
    // The text starts where the check box ends.
    EXPECT_EQ(rect.left, 100 + h);
    EXPECT_EQ(rect.right, 179);
    ASSERT_TRUE(host.list.GetCellImageRect(2, 0, true, rect));
    // The 16-px image spans x 1 to 17, one pixel in from the cell's left edge.
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.right, 17);
    EXPECT_FALSE(host.list.GetCellImageRect(1, 0, true, rect));
    ASSERT_TRUE(host.list.GetCellProgressRect(3, 0, false, rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.right, 97);
    // Position 5 of a maximum of 10 fills half of a 100-px rect: 50.
    EXPECT_EQ(host.list.GetProgressFillWidth(*host.list.GetCellInfo(3, 0), CellRect{0, 0, 100, 10}), 50);
    EXPECT_FALSE(host.list.GetCellTextRect(20, 0, rect));
    EXPECT_FALSE(host.list.GetCellCheckRect(1, 3, false, rect));
    EXPECT_FALSE(host.list.GetCellProgressRect(-1, 0, false, rect));
}

// The model in Qt's own terms: it passes Qt's model tester while rows and
// columns change, only editable cells take an edit, and an edit reaches the
// parent as the end of a label edit, a cancelled one without its text.
TEST(CalmiraCellList, TheModelPassesQtsTesterAndTakesEdits) {
    testing::TableParent parent;
    CellListModel model(&parent);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddColumn("A", 0);
    model.AddColumn("B", 2);
    model.SetRowCount(5);
    // Adding a column while rows exist, then emptying and refilling the rows, must all pass the
    // tester.
    model.AddColumn("C", 1);
    model.SetRowCount(0);
    model.SetRowCount(12);
    EXPECT_EQ(model.rowCount(), 12);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(4, 2), Qt::DisplayRole), QVariant(QString("r4c2")));
    EXPECT_EQ(model.data(model.index(4, 1), Qt::EditRole), QVariant(QString("r4c1")));
    EXPECT_EQ(model.flags(model.index(4, 1)),
              Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(4, 0)),
              Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
    // The alignment passed to AddColumn comes back as stored: 2 for B, 1 for C.
    EXPECT_EQ(model.ColumnAlignment(1), 2);
    EXPECT_EQ(model.ColumnAlignment(2), 1);

    // Column 0 takes no edit, and only EditRole writes.
    EXPECT_FALSE(model.setData(model.index(4, 0), QByteArray("9"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(4, 1), QByteArray("9"), Qt::DisplayRole));
    // An accepted edit reaches the parent as an end call with its text; endTextMax becomes 3 for
    // "-17".
    EXPECT_TRUE(model.setData(model.index(4, 1), QByteArray("-17"), Qt::EditRole));
    EXPECT_EQ(parent.endTextMax, 3);
    // kCancelledEditRole ends the edit with null text, yet endTextMax still becomes 5.
    EXPECT_TRUE(model.setData(model.index(6, 1), QByteArray("12345"), CellListModel::kCancelledEditRole));
    EXPECT_EQ(parent.endTextMax, 5);
    EXPECT_EQ(parent.calls, (std::vector<std::string>{"end 4,1 -17", "end 6,1 (null)"}));
}

} // namespace
} // namespace rfcal::ui
