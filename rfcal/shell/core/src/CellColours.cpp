/*
 * Chooses colour roles for a list cell from its selection and hot-row state and the list's focus
 * settings.
 */
#include "rfcal/CellColours.h"

namespace rfcal {

// In cell-focus mode only the focused column of a focused list is hot-lit; in row mode the hot
// cell is. Other selected cells use Highlight with focus and BtnFace without.
ColourRole CellBkColour(const CellInfo &info, bool plain, const CellPaintState &state) {
    if (plain || !info.selected) {
        return ColourRole::Window;
    }
    if (state.cellFocus && info.column == state.focusColumn && state.hasFocus) {
        return ColourRole::HotLight;
    }
    if (!state.cellFocus && info.hot) {
        return ColourRole::HotLight;
    }
    return state.hasFocus ? ColourRole::Highlight : ColourRole::BtnFace;
}

ColourRole CellTextColour(const CellInfo &info, bool plain, const CellPaintState &state) {
    if (info.selected && !plain) {
        return state.hasFocus ? ColourRole::HighlightText : ColourRole::WindowText;
    }
    // Unselected or plain cells use HotLight text only on the hot row.
    return info.row == state.hotItem ? ColourRole::HotLight : ColourRole::WindowText;
}

bool AreaPlain(const CellInfo &info, const CellPaintState &state) {
    return !(state.fullRowSelect && !info.noSelect);
}

// Without full-row select only column 0 shows selection, and only while focused or when selection
// is always shown.
bool IsCellSelected(bool rowSelected, int column, bool fullRowSelect, bool hasFocus, bool showSelAlways) {
    if (!rowSelected || (column != 0 && !fullRowSelect)) {
        return false;
    }
    return hasFocus || showSelAlways;
}

} // namespace rfcal
