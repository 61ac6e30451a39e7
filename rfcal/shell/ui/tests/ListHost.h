#pragma once
#include "TableParent.h"
#include "calmira_ui/CellListCtrl.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace rfcal::ui::testing {

// A shown window holding one cell list of three columns (100, 80, 80 px)
// and a push button to take the focus away.
class ListHost {
public:
    explicit ListHost(int rows = 20) : list(&parent, &window), other("other", &window) {
        window.resize(400, 300);
        list.setGeometry(0, 0, 300, 250);
        other.setGeometry(300, 0, 100, 30);
        list.AddColumn("A", 100, 0);
        list.AddColumn("B", 80, 2);
        list.AddColumn("C", 80, 0);
        list.SetItemCount(rows);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        list.setFocus();
        QApplication::processEvents();
    }
    // The centre of a cell in viewport pixels.
    QPoint Centre(int row, int column) const {
        return list.visualRect(list.model()->index(row, column)).center();
    }
    void Click(int row, int column) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    // A click first: the view needs it before a double click.
    void DoubleClick(int row, int column) {
        Click(row, column);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, Centre(row, column));
    }

    TableParent parent;
    QWidget window;
    CellListCtrl list;
    QPushButton other;
};

} // namespace rfcal::ui::testing
