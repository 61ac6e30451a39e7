/*
 * Lays out a cell's parts left to right: an optional square check box, then an optional image,
 * then the text area that holds an optional progress bar. Each part starts where the one before
 * ends, so the text and progress rectangles depend on the check and image rectangles. The rect
 * functions return false when their part is absent.
 */
#include "rfcal/CellLayout.h"

#include <algorithm>
#include <cstdint>

namespace rfcal {

bool CellCheckRect(const CellInfo &info, const CellRect &cell, bool inner, CellRect &out) {
    if (!info.checkBox) {
        return false;
    }
    // The box is square with the cell height as its side. Centred on CentreX 50 with side 15, it
    // spans 43..58, with the odd pixel on the right.
    const int side = cell.Height();
    out = cell;
    if (info.checkCentred) {
        out.left = cell.CentreX() - side / 2;
        out.right = cell.CentreX() + (side + 1) / 2;
    } else {
        out.right = cell.left + side;
    }
    // The outer form starts at the cell's left edge even when centred.
    if (!inner) {
        out.left = cell.left;
    }
    return true;
}

bool CellImageRect(const CellInfo &info, const CellRect &cell, const ImageSize *size, bool inner,
                   CellRect &out) {
    if (info.image == -1) {
        return false;
    }
    CellRect area = cell;
    int gap = 1;
    CellRect check;
    // The image starts after the check box's outer rect; the one-pixel gap is used only when there
    // is no box.
    if (CellCheckRect(info, cell, false, check)) {
        area.left = check.right;
        gap = 0;
    }
    if (info.imageList == nullptr || info.image < 0 || area.Width() <= 0 || size == nullptr) {
        return false;
    }
    const int drawnWidth = std::min(area.Width(), size->width);
    // The height is clipped only when the image exceeds the area by more than one pixel: area 16
    // keeps 17, but clips 18 to 16.
    const int drawnHeight = size->height > area.Height() + 1 ? area.Height() : size->height;
    const int top = std::max(area.CentreY() - size->height / 2, area.top);
    const int left = (info.imageCentred ? area.CentreX() - size->width / 2 : area.left) + gap;
    // The inner form trims the width to the area; the outer form keeps the image's full width.
    out = CellRect{left, top, left + (inner ? drawnWidth : size->width), top + drawnHeight};
    return true;
}

CellRect CellTextRect(const CellInfo &info, const CellRect &cell, const ImageSize *size) {
    CellRect text = cell;
    CellRect part;
    // The text follows the image if there is one, otherwise the check box.
    if (CellImageRect(info, cell, size, false, part) || CellCheckRect(info, cell, false, part)) {
        text.left = part.right;
    }
    return text;
}

bool CellProgressRect(const CellInfo &info, const CellRect &cell, const ImageSize *size, bool inner,
                      CellRect &out) {
    if (info.progressMax <= 0) {
        return false;
    }
    const CellRect text = CellTextRect(info, cell, size);
    // Inset 1 on the left, top and bottom and 2 on the right; an edged bar's inner form loses 2
    // more on each side.
    out = CellRect{text.left + 1, text.top + 1, text.right - 2, text.bottom - 1};
    if (inner && info.progressEdge != 0) {
        out = CellRect{out.left + 2, out.top + 2, out.right - 2, out.bottom - 2};
    }
    return true;
}

int ProgressFillWidth(const CellInfo &info, const CellRect &bar) {
    const int width = bar.Width();
    // Width 100, position 3, max 8 gives 37 filled; at or past max the bar is full.
    if (info.progressPos >= info.progressMax) {
        return width;
    }
    // Widened so a large position cannot overflow; the quotient stays below the width.
    return static_cast<int>(static_cast<std::int64_t>(width) * info.progressPos / info.progressMax);
}

// One pixel above and two below the text area, and never past the client's right edge.
CellRect EditRect(const CellRect &textArea, int clientRight) {
    return CellRect{textArea.left, textArea.top - 1, std::min(textArea.right, clientRight),
                    textArea.bottom + 2};
}

} // namespace rfcal
