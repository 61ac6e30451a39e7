#pragma once
#include "rfcal/CellInfo.h"
#include "rfcal/CellRect.h"

namespace rfcal {

// Width and height of one image of an image list.
struct ImageSize {
    int width = 0;
    int height = 0;
};

// The parts of a cell inside its rectangle. Outer parts reach back to the
// cell's left edge (or the check box); inner parts are what is drawn. Each
// is false when the cell has no such part.
bool CellCheckRect(const CellInfo &info, const CellRect &cell, bool inner, CellRect &out);
// `size` is the image's size in the list, null when the list has none for
// the index.
bool CellImageRect(const CellInfo &info, const CellRect &cell, const ImageSize *size, bool inner,
                   CellRect &out);
CellRect CellTextRect(const CellInfo &info, const CellRect &cell, const ImageSize *size);
bool CellProgressRect(const CellInfo &info, const CellRect &cell, const ImageSize *size, bool inner,
                      CellRect &out);
// The filled width of a bar of the given rectangle.
int ProgressFillWidth(const CellInfo &info, const CellRect &bar);

// Where an in-place editor goes over a cell's text area.
CellRect EditRect(const CellRect &textArea, int clientRight);

} // namespace rfcal
