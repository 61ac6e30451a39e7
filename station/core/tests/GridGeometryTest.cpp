/*
 * Tests ComputeGrid, which lays out three by three cells, their separating lines and a surrounding
 * frame inside a client rectangle. Worked numbers are checked for an origin client and for an
 * offset client.
 */
#include <gtest/gtest.h>

#include "tarrowin/GridGeometry.h"

namespace tarrowin {
namespace {

TEST(GridGeometry, SevenHundredByFiveHundred) {
    // The grid is inset 15 left and right, 80 at the top and 20 at the bottom, giving 670 by 400.
    // Cells are 670 / 3 = 223 wide and 400 / 3 = 133 high. Each cell is inset 3 at the top left
    // and 2 at the bottom right: 15 + 223 - 2 = 236. Inner lines fall at 15 + 223 = 238 and 15 +
    // 446 = 461. The frame starts 3 left of and 5 above the grid.
    const GridLayout layout = ComputeGrid({0, 0, 700, 500});
    EXPECT_EQ(layout.grid, (WinRect{15, 80, 685, 480}));
    EXPECT_EQ(layout.cellWidth, 223);
    EXPECT_EQ(layout.cellHeight, 133);
    EXPECT_EQ(layout.cells[0], (WinRect{18, 83, 236, 211}));
    // Row by row from the top left.
    EXPECT_EQ(layout.cells[1], (WinRect{241, 83, 459, 211}));
    EXPECT_EQ(layout.cells[3], (WinRect{18, 216, 236, 344}));
    EXPECT_EQ(layout.cells[8], (WinRect{464, 349, 682, 477}));
    EXPECT_EQ(layout.frameX, 12);
    EXPECT_EQ(layout.frameY, 75);
    EXPECT_EQ(layout.frameWidth, 3 * 223 + 6);
    EXPECT_EQ(layout.frameHeight, 3 * 133 + 8);
    // Inner verticals and three horizontals; the outer edges belong to the frame.
    EXPECT_EQ(layout.lines[0], (GridLine{238, 80, 238, 480}));
    EXPECT_EQ(layout.lines[1], (GridLine{461, 80, 461, 480}));
    EXPECT_EQ(layout.lines[2], (GridLine{15, 80, 685, 80}));
    EXPECT_EQ(layout.lines[3], (GridLine{15, 213, 685, 213}));
    EXPECT_EQ(layout.lines[4], (GridLine{15, 346, 685, 346}));
    EXPECT_EQ(layout.edits[0], (WinRect{18, 83 + 2 * 66, 233, 208}));
}

TEST(GridGeometry, SizesTruncateAndFollowAnOffsetClient) {
    // The insets follow the client's origin: 10 + 15 = 25, 20 + 80 = 100, 711 - 15 = 696, 522 - 20
    // = 502. The frame becomes 25 - 3 = 22 and 100 - 5 = 95.
    const GridLayout layout = ComputeGrid({10, 20, 711, 522});
    EXPECT_EQ(layout.grid, (WinRect{25, 100, 696, 502}));
    EXPECT_EQ(layout.cellWidth, 223);  // 671 / 3
    EXPECT_EQ(layout.cellHeight, 134); // 402 / 3
    EXPECT_EQ(layout.frameX, 22);
    EXPECT_EQ(layout.frameY, 95);
}

} // namespace
} // namespace tarrowin
