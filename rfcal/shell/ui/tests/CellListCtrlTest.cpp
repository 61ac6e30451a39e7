#include "ListHost.h"

#include "calmira_ui/CellEdit.h"

#include <QHeaderView>
#include <QScrollBar>

namespace rfcal::ui {
namespace {

using testing::ListHost;

TEST(CalmiraCellList, FocusColumnUnderTheDialogsVeto) {
    ListHost host;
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
    EXPECT_EQ(host.parent.calls, (std::vector<std::string>{"changing 0->0", "click 0,0", "changing 0->1",
                                                           "changing 1->2", "changing 1->0", "changing 1->2",
                                                           "click 3,2", "changing 1->0", "click 3,0"}));
}

TEST(CalmiraCellList, LeftAndRightNeverScrollNorLeaveTheList) {
    ListHost host;
    host.list.setColumnWidth(2, 400); // wider than the view: a horizontal scroll bar exists
    QApplication::processEvents();
    const int scrolled = host.list.horizontalScrollBar()->value();
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&host.list, &press);
        EXPECT_TRUE(press.isAccepted());
    }
    EXPECT_EQ(host.list.GetFocusColumn(), 2);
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
            EXPECT_EQ(host.list.BeginCellEdit(c.row, c.column), nullptr) << c.name;
            continue;
        }
        host.DoubleClick(c.row, c.column);
        EXPECT_EQ(host.list.GetActiveEdit() != nullptr, c.opens) << c.name;
    }
    ListHost host;
    EXPECT_EQ(host.list.BeginCellEdit(20, 1), nullptr);
    EXPECT_EQ(host.list.BeginCellEdit(-1, 1), nullptr);
    EXPECT_EQ(host.list.BeginCellEdit(0, 3), nullptr);
}

TEST(CalmiraCellList, CheckBoxesAndImagesStartNoEdit) {
    ListHost host;
    CellImageList images{QPixmap(16, 16)};
    host.list.SetImageList(&images);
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
    EXPECT_EQ(host.list.GetActiveEdit(), nullptr);
    const QPoint onImage(cell2.left() + 5, cell2.center().y());
    QTest::mouseClick(host.list.viewport(), Qt::LeftButton, {}, onImage);
    QTest::mouseDClick(host.list.viewport(), Qt::LeftButton, {}, onImage);
    EXPECT_EQ(host.list.GetActiveEdit(), nullptr);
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
        ListHost host(60);
        host.DoubleClick(4, 1);
        CellEdit *edit = host.list.GetActiveEdit();
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(edit->selectedText(), "r4c1") << c.name;
        EXPECT_TRUE(edit->hasFocus()) << c.name;
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << c.name;
        QTest::keyClicks(edit, "77");
        host.parent.calls.clear();
        c.end(host, edit);
        std::vector<std::string> ends;
        std::copy_if(host.parent.calls.begin(), host.parent.calls.end(), std::back_inserter(ends),
                     [](const std::string &call) { return call.starts_with("end "); });
        EXPECT_EQ(ends, std::vector<std::string>{c.endCall}) << c.name;
        EXPECT_EQ(host.list.GetLastEndKey(), c.key) << c.name;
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
    EXPECT_TRUE(del.isAccepted());
    EXPECT_EQ(edit->text(), "");
    QTest::keyClicks(edit, "5");
    host.list.SetEndEditOnKillFocus(false);
    host.parent.calls.clear();
    host.other.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(host.parent.calls, std::vector<std::string>{"killfocus"});
    EXPECT_EQ(host.list.GetActiveEdit(), edit);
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
    host.list.keyboardSearch("ab");
    EXPECT_EQ(host.list.GetFocusedRow(), 7);
    host.list.keyboardSearch("zz");
    EXPECT_EQ(host.list.GetFocusedRow(), 7);

    EXPECT_EQ(host.list.ToolHitTest(host.Centre(2, 1)), 2002);
    EXPECT_EQ(host.list.ToolHitTest(host.Centre(0, 0)), 1);
    EXPECT_EQ(host.list.ToolHitTest(QPoint(299, 249)), -1);

    const QAbstractItemModel *model = host.list.model();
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
    EXPECT_EQ(host.parent.calls, (std::vector<std::string>{"header 0", "header 1", "header -1"}));
}

TEST(CalmiraCellList, TooltipsAreOffUntilEnabled) {
    ListHost host;
    host.parent.attributes = [](CellInfo &info) { info.toolTip = std::string(100, 't'); };
    const QPoint at = host.Centre(1, 1);
    QHelpEvent help(QEvent::ToolTip, at, host.list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(host.list.viewport(), &help);
    EXPECT_FALSE(help.isAccepted());
    host.list.EnableToolTips(true);
    QHelpEvent shown(QEvent::ToolTip, at, host.list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(host.list.viewport(), &shown);
    EXPECT_TRUE(shown.isAccepted());
}

} // namespace
} // namespace rfcal::ui
