#pragma once
// Where the slot grid goes in the main window's client area. Rectangles are
// {left, top, right, bottom} with right and bottom exclusive.

#include <array>

namespace tarrowin {

struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const WinRect &) const = default;
};

struct GridLine {
    int x1, y1, x2, y2;
    bool operator==(const GridLine &) const = default;
};

struct GridLayout {
    static constexpr int kCellsPerSide = 3;
    static constexpr int kFontHeight = 200 / 3;
    static constexpr int kFontWidth = 10;
    static constexpr int kPenWidth = 3;

    WinRect grid;
    int cellWidth = 0;
    int cellHeight = 0;
    // The frame group box: position and size.
    int frameX = 0;
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    // Two inner verticals, then three horizontals (the top one included).
    std::array<GridLine, 5> lines{};
    std::array<WinRect, 9> cells{};
    // The PCB/IMEI edit of each cell, below two text lines.
    std::array<WinRect, 9> edits{};
};

GridLayout ComputeGrid(const WinRect &client);

} // namespace tarrowin
