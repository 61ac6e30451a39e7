#pragma once

namespace rfcal {

// Messages from the cell list to its parent, and the list-view label-edit
// notifications, kept under their numbers.
inline constexpr int kWmCellGetInfo = 3003;
inline constexpr int kWmCellColumnChanging = 3004;
inline constexpr int kWmCellClick = 3005;
inline constexpr int kWmCellHeaderRClick = 3006;
inline constexpr int kWmCellEditKillFocus = 3007;
inline constexpr int kLvnBeginLabelEdit = -105;
inline constexpr int kLvnEndLabelEdit = -106;

// Item mask bits of a display-info record.
inline constexpr unsigned kLvifText = 0x0001;
inline constexpr unsigned kLvifImage = 0x0002;
inline constexpr unsigned kLvifState = 0x0008;
inline constexpr unsigned kStateImageMask = 0xF000;
inline constexpr unsigned kStateUnchecked = 0x1000;
inline constexpr unsigned kStateChecked = 0x2000;

// Before the focus column moves: the parent may refuse or redirect.
struct CellColumnChange {
    int oldColumn = 0;
    int newColumn = 0;
    bool allow = true;
};

// A left click on a cell.
struct CellHit {
    int row = -1;
    int column = -1;
    bool onImage = false;
    bool onCheck = false;
};

// A right click on the column header; point in screen coordinates.
struct HeaderClick {
    int column = -1;
    int x = 0;
    int y = 0;
};

// The used fields of a label-edit notification. pszText is null when an
// edit was cancelled; at the start it is a buffer of cchTextMax bytes the
// parent may rewrite.
struct LabelEdit {
    unsigned mask = kLvifText;
    int iItem = 0;
    int iSubItem = 0;
    char *pszText = nullptr;
    int cchTextMax = 0;
};

// A type-ahead find the list leaves to its parent: the text typed so far,
// searched from row iStart as a prefix.
inline constexpr unsigned kLvfiString = 0x0002;
inline constexpr unsigned kLvfiPartial = 0x0008;
struct FindItem {
    unsigned flags = kLvfiString | kLvfiPartial;
    const char *psz = "";
    int iStart = 0;
};

} // namespace rfcal
