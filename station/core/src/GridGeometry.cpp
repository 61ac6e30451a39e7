/*
 * Lays out a square grid of cells inside a window's client rectangle. The grid area is the client
 * rectangle inset by fixed margins and split evenly into cells of integer width and height. The
 * frame is slightly larger than the cells, and each cell gets separator lines and an edit box
 * below two lines of text.
 */
#include "tarrowin/GridGeometry.h"

namespace tarrowin {

namespace {
constexpr int kSideMargin = 15;
constexpr int kTopMargin = 80;
constexpr int kBottomMargin = 20;
constexpr int kFrameX = 12;
constexpr int kFrameY = 75;
constexpr int kFrameExtraWidth = 6;
constexpr int kFrameExtraHeight = 8;
constexpr int kCellInset = 3;
constexpr int kCellShrink = 5;
constexpr int kEditInset = 3;
} // namespace

GridLayout ComputeGrid(const WinRect &client) {
    constexpr int n = GridLayout::kCellsPerSide;
    GridLayout layout;
    WinRect &g = layout.grid;
    g = {client.left + kSideMargin, client.top + kTopMargin, client.right - kSideMargin,
         client.bottom - kBottomMargin};
    // Integer division drops the remainder, so the cells may stop short of g.right or g.bottom.
    // For example, a client 0..330 wide gives a grid 15..315, 300 wide, with cells 300 / n wide.
    const int w = (g.right - g.left) / n;
    const int h = (g.bottom - g.top) / n;
    layout.cellWidth = w;
    layout.cellHeight = h;
    layout.frameX = client.left + kFrameX;
    layout.frameY = client.top + kFrameY;
    layout.frameWidth = n * w + kFrameExtraWidth;
    layout.frameHeight = n * h + kFrameExtraHeight;
    // There are exactly five lines whatever n is: verticals at one and two cell widths, and
    // horizontals at the top and at one and two cell heights.
    layout.lines = {GridLine{g.left + w, g.top, g.left + w, g.bottom},
                    GridLine{g.left + 2 * w, g.top, g.left + 2 * w, g.bottom},
                    GridLine{g.left, g.top, g.right, g.top}, GridLine{g.left, g.top + h, g.right, g.top + h},
                    GridLine{g.left, g.top + 2 * h, g.right, g.top + 2 * h}};
    for (int k = 0; k < n * n; ++k) {
        // Cells are stored row by row: index k sits in row k / n, column k % n.
        const int row = k / n;
        const int column = k % n;
        WinRect &cell = layout.cells[k];
        cell.left = g.left + kCellInset + column * w;
        cell.top = g.top + kCellInset + row * h;
        // Each cell starts 3 in from its slot and ends 2 short of the slot's far edge, so
        // neighbouring cells are 5 apart.
        cell.right = cell.left + w - kCellShrink;
        cell.bottom = cell.top + h - kCellShrink;
        layout.edits[k] = {cell.left, cell.top + 2 * GridLayout::kFontHeight, cell.right - kEditInset,
                           cell.bottom - kEditInset};
    }
    return layout;
}

} // namespace tarrowin
