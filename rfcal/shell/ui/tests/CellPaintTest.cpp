/*
 * Pixel tests of the cell list's painting. Each test builds a host window with fixed palette
 * colours, grabs the list's viewport as an image and compares single pixels in known cells with
 * those colours. PaintedList sets the palette before its click, so the selection and focus cell
 * already exist when a test grabs. Tests cover the focused and unfocused selection, no-select
 * cells, the progress bar and the empty-list text.
 */
#include "ListHost.h"

#include <QImage>

namespace rfcal::ui {
namespace {

using testing::ListHost;

const QColor kBase(255, 255, 255);
const QColor kHighlight(0, 0, 200);
const QColor kHighlightText(255, 255, 0);
const QColor kLink(200, 0, 0);
const QColor kButton(128, 128, 128);
const QColor kText(0, 0, 0);

// A list painted in fixed colours, with row 2 selected and the focus cell on
// column 1.
class PaintedList : public ListHost {
public:
    PaintedList() {
        QPalette palette = list.palette();
        palette.setColor(QPalette::Base, kBase);
        palette.setColor(QPalette::Highlight, kHighlight);
        palette.setColor(QPalette::HighlightedText, kHighlightText);
        palette.setColor(QPalette::Link, kLink);
        palette.setColor(QPalette::Button, kButton);
        palette.setColor(QPalette::Text, kText);
        // The palette is applied before the click, so every later grab uses these fixed colours.
        list.setPalette(palette);
        Click(2, 1);
    }
    // Grabs the viewport rather than the whole list, so image pixels share the coordinates that
    // visualRect returns.
    QImage Picture() { return list.viewport()->grab().toImage(); }
    // The colour 2 px inside a cell's top left corner.
    QColor Inside(const QImage &image, int row, int column) const {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        return image.pixelColor(cell.topLeft() + QPoint(2, 2));
    }
};

TEST(CalmiraCellPaint, SelectedRowOfAFocusedList) {
    PaintedList host;
    ASSERT_TRUE(host.list.hasFocus());
    const QImage image = host.Picture();
    // The focus cell of the selected row is drawn in the Link colour, while the row's other cells
    // get Highlight.
    EXPECT_EQ(host.Inside(image, 2, 1), kLink);
    EXPECT_EQ(host.Inside(image, 2, 0), kHighlight);
    EXPECT_EQ(host.Inside(image, 2, 2), kHighlight);
    // Row 3 is not selected, so it keeps the Base colour.
    EXPECT_EQ(host.Inside(image, 3, 1), kBase);
}

TEST(CalmiraCellPaint, AnUnfocusedListShowsNoSelection) {
    PaintedList host;
    host.other.setFocus(Qt::MouseFocusReason);
    // Lets the focus change be delivered before the grab, so the list paints itself as unfocused.
    QApplication::processEvents();
    const QImage image = host.Picture();
    for (const int column : {0, 1, 2}) {
        EXPECT_EQ(host.Inside(image, 2, column), kBase) << column;
    }
    host.list.SetShowSelectionAlways(true);
    // With the selection shown always, an unfocused selected row is drawn in the Button colour.
    EXPECT_EQ(host.Inside(host.Picture(), 2, 0), kButton);
}

TEST(CalmiraCellPaint, NoSelectCellsLookUnselected) {
    PaintedList host;
    // OnGetCellInfo calls attributes after it fills in the defaults, so only column 2 becomes
    // no-select.
    host.parent.attributes = [](CellInfo &info) { info.noSelect = info.column == 2; };
    const QImage image = host.Picture();
    EXPECT_EQ(host.Inside(image, 2, 2), kBase);
    EXPECT_EQ(host.Inside(image, 2, 0), kHighlight);
}

TEST(CalmiraCellPaint, ProgressBarFillsToItsPositionAndTheTextChangesColourThere) {
    PaintedList host;
    host.list.setColumnWidth(0, 108); // a cell of 107 px: a bar of 100 px inside its edge
    host.list.setRowHeight(5, 48);     // room above the text inside the bar
    host.parent.attributes = [](CellInfo &info) {
        if (info.row == 5 && info.column == 0) {
            info.progressMax = 10;
            info.progressPos = 5;
            // Colours are 0x00BBGGRR, so 0x0000C000 means green 192, which is the QColor(0, 192,
            // 0) checked below.
            info.progressColor = 0x0000C000;     // green fill
            info.progressTextColor = 0x00FF00FF; // magenta text over it
            // Forty full-block characters, enough that the text spans the fill edge on the middle
            // line.
            info.text = QString(40, QChar(0x2588)).toStdString();
        }
    };
    QApplication::processEvents();
    const QImage image = host.Picture();
    const QRect cell = host.list.visualRect(host.list.model()->index(5, 0));
    const int left = cell.left() + 3; // inside the edge
    const int top = cell.top() + 3;
    // Position 5 of 10 fills half of the 100 px bar, so pixel 49 from the bar's left is green and
    // pixel 50 is Base.
    EXPECT_EQ(image.pixelColor(left + 49, top), QColor(0, 192, 0));
    EXPECT_EQ(image.pixelColor(left + 50, top), kBase);
    const int middle = cell.center().y();
    auto colours = [&](int from, int to) {
        std::vector<QColor> seen;
        for (int x = from; x < to; ++x) {
            seen.push_back(image.pixelColor(x, middle));
        }
        return seen;
    };
    const auto filled = colours(left + 40, left + 50);
    const auto unfilled = colours(left + 50, left + 60);
    // The text is magenta over the fill and in the Text colour past it, so each colour must appear
    // only on its own side.
    EXPECT_NE(std::find(filled.begin(), filled.end(), QColor(255, 0, 255)), filled.end());
    EXPECT_EQ(std::find(filled.begin(), filled.end(), kText), filled.end());
    EXPECT_NE(std::find(unfilled.begin(), unfilled.end(), kText), unfilled.end());
    EXPECT_EQ(std::find(unfilled.begin(), unfilled.end(), QColor(255, 0, 255)), unfilled.end());
}

TEST(CalmiraCellPaint, EmptyListTextTenPixelsBelowTheHeader) {
    ListHost host(0);
    host.list.SetEmptyText("Nothing here");
    QApplication::processEvents();
    const QImage image = host.list.viewport()->grab().toImage();
    // The bottom right pixel is taken as the background for the ink search.
    const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
    int firstInk = -1;
    for (int y = 0; y < image.height() && firstInk < 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                firstInk = y;
                break;
            }
        }
    }
    // The first non-background row must lie between 10 and 29 px from the viewport's top.
    EXPECT_GE(firstInk, 10);
    EXPECT_LT(firstInk, 30);
    host.list.SetItemCount(1);
    QApplication::processEvents();
    const QImage withRow = host.list.viewport()->grab().toImage();
    const QRect row = host.list.visualRect(host.list.model()->index(0, 0));
    // Once a row exists, the empty text is no longer drawn: 12 px below row 0 is background.
    EXPECT_EQ(withRow.pixelColor(150, row.bottom() + 12), background);
}

} // namespace
} // namespace rfcal::ui
