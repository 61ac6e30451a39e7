/*
 * Rules the cell list follows. It fills a display request from a cell and maps header formats to
 * column alignment. It lets the parent veto or redirect a focus-column move, runs a wrapping
 * type-ahead search, builds tooltip ids and texts, clips a redraw range to the visible rows, and
 * lets the parent see and change the text before an edit starts.
 */
#include "rfcal/CellListRules.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace rfcal {
namespace {

constexpr int kToolIdRowStride = 1000;
constexpr std::size_t kToolTipChars = 79;
constexpr std::size_t kMinEditBuffer = 2048;
constexpr int kHeaderAlignMask = 3;
constexpr int kHeaderCentre = 2;
constexpr int kHeaderLeft = 0;

// ASCII only, with no locale, so matching is the same everywhere.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

} // namespace

void FillDisplayInfo(const CellInfo &info, DisplayInfo &request) {
    // Truncated to leave room for the terminator: cchTextMax 4 and "hello" give "hel".
    if ((request.mask & kLvifText) != 0 && request.pszText != nullptr && request.cchTextMax > 0) {
        const std::size_t count =
            std::min(info.text.size(), static_cast<std::size_t>(request.cchTextMax) - 1);
        std::memcpy(request.pszText, info.text.data(), count);
        request.pszText[count] = '\0';
    }
    if ((request.mask & kLvifImage) != 0) {
        request.iImage = info.image;
        // A check box is reported through the state image as checked or unchecked.
        if (info.checkBox) {
            request.mask |= kLvifState;
            request.stateMask = kStateImageMask;
            request.state = (info.checkState & kDfcsChecked) != 0 ? kStateChecked : kStateUnchecked;
        }
    }
}

// Only the low two bits count: 2 gives 1, 0 gives 0, and 1 or 3 both give 2.
int ColumnAlignment(int headerFormat) {
    switch (headerFormat & kHeaderAlignMask) {
    case kHeaderCentre:
        return 1;
    case kHeaderLeft:
        return 0;
    default:
        return 2;
    }
}

std::optional<int> AskFocusColumnMove(bool cellFocus, int focusColumn, int column, int columnCount,
                                      CellListParent &parent) {
    if (!cellFocus || column < 0 || column >= columnCount) {
        return std::nullopt;
    }
    CellColumnChange change{focusColumn, column, true};
    // The parent may set allow to false or change newColumn; the column it leaves is the one
    // returned.
    parent.OnCellColumnChanging(change);
    if (!change.allow) {
        return std::nullopt;
    }
    return change.newColumn;
}

// Tries each row once, wrapping from start: 5 rows from start 3 check 3, 4, 0, 1, 2. A start out
// of range becomes 0, and an empty prefix matches start.
int FindCellRow(int rowCount, int start, std::string_view prefix,
                const std::function<std::string(int)> &text) {
    if (rowCount <= 0) {
        return -1;
    }
    if (start < 0 || start >= rowCount) {
        start = 0;
    }
    int row = start;
    do {
        if (StartsWithIgnoringCase(text(row), prefix)) {
            return row;
        }
        row = (row + 1) % rowCount;
    } while (row != start);
    return -1;
}

// Row 2, column 3 gives 2004; ids stay distinct while columns stay within 0..999, and row 0,
// column 0 gives 1.
int CellToolId(int row, int column) { return row * kToolIdRowStride + column + 1; }

// At most 79 characters.
std::string CutToolTipText(const std::string &text) { return text.substr(0, kToolTipChars); }

// Top 10, 20 per page and 25 rows give a bottom of 24; a range of 5..12 becomes 10..12. A range
// wholly above or below the view returns false unchanged.
bool ClipRowsToView(int &first, int &last, int topIndex, int perPage, int rowCount) {
    int bottom = topIndex + perPage;
    if (bottom >= rowCount) {
        bottom = rowCount - 1;
    }
    if ((first < topIndex && last < topIndex) || (first > bottom && last > bottom)) {
        return false;
    }
    first = std::max(first, topIndex);
    last = std::min(last, bottom);
    return true;
}

bool OfferEditStart(CellListParent &parent, int row, int column, std::string &text) {
    // Four times the text or 2048 bytes, whichever is larger, zero-filled, so the copied text
    // always ends in a terminator.
    std::vector<char> buffer(std::max(4 * text.size(), kMinEditBuffer), '\0');
    std::copy_n(text.data(), std::min(text.size(), buffer.size() - 1), buffer.data());
    LabelEdit edit{kLvifText, row, column, buffer.data(), static_cast<int>(buffer.size())};
    const int result = parent.OnBeginLabelEdit(edit);
    // The parent may leave the buffer unterminated: never read past it.
    text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    // A result of 1 vetoes the edit; the text takes what the parent left in the buffer either way.
    return result != 1;
}

} // namespace rfcal
