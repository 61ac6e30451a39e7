#pragma once
#include "rfcal/CellInfo.h"

namespace rfcal {

// The system colours a cell is painted in.
enum class ColourRole { Window, Highlight, HighlightText, HotLight, BtnFace, WindowText };

// What of the list decides a cell's colours.
struct CellPaintState {
    bool cellFocus = true;
    int focusColumn = 0;
    bool hasFocus = false;
    int hotItem = -1;
    bool fullRowSelect = false;
};

ColourRole CellBkColour(const CellInfo &info, bool plain, const CellPaintState &state);
ColourRole CellTextColour(const CellInfo &info, bool plain, const CellPaintState &state);
// The cell area shows the selection only under full-row selection.
bool AreaPlain(const CellInfo &info, const CellPaintState &state);

// Whether a cell is drawn selected.
bool IsCellSelected(bool rowSelected, int column, bool fullRowSelect, bool hasFocus, bool showSelAlways);

} // namespace rfcal
