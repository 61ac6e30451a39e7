#pragma once
#include "rfcal/CellInfo.h"
#include "rfcal/CellListParent.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rfcal {

// The display-info record the list answers a text or image request with.
struct DisplayInfo {
    unsigned mask = 0;
    char *pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
};

// Copies a cell into a request: the text cut to cchTextMax - 1 characters,
// the image and, for a check box, its state image.
void FillDisplayInfo(const CellInfo &info, DisplayInfo &request);

// The column a header format bit pair aligns to: 0 left, 1 centre, 2 right.
int ColumnAlignment(int headerFormat);

// Asks the parent whether the focus column may move; the column it ends on,
// or nothing when focus-cell mode is off, the column does not exist or the
// parent refused.
std::optional<int> AskFocusColumnMove(bool cellFocus, int focusColumn, int column, int columnCount,
                                      CellListParent &parent);

// The type-ahead find: the first row from `start` (0 when outside the rows)
// whose text starts with `prefix` ignoring ASCII case, wrapping once; -1 for
// none.
int FindCellRow(int rowCount, int start, std::string_view prefix,
                const std::function<std::string(int)> &text);

// Every cell is a tool of its own.
int CellToolId(int row, int column);
// A tooltip text as the tip's 80-byte buffer holds it.
std::string CutToolTipText(const std::string &text);

// The rows of a range that are on screen; false, range untouched, when none.
bool ClipRowsToView(int &first, int &last, int topIndex, int perPage, int rowCount);

// Offers the starting text of an edit to the parent through a buffer it may
// rewrite. False when the parent refuses (1); `text` takes the buffer.
bool OfferEditStart(CellListParent &parent, int row, int column, std::string &text);

} // namespace rfcal
