/*
 * Serves the field list's cells from fieldEntries and takes edits back. Each row has a name
 * column, an editable decimal column and a hexadecimal column masked to the field's width. A
 * finished decimal edit is parsed, stored both in the entry and in the current record image, and
 * the row's hexadecimal cell is redrawn so both columns agree.
 */
#include "rfcal/CalFileDlg.h"

#include "rfcal/EditedValue.h"

#include <cstdio>

namespace rfcal {
namespace {

constexpr int kNameColumn = 0;
constexpr int kDecColumn = 1;
constexpr int kHexColumn = 2;
// The last valid rows of the version 1 (104 rows) and version 2 (248 rows) layouts, used only to
// warn about an edit beyond them.
constexpr std::size_t kLastVer1Row = 103;
constexpr std::size_t kLastVer2Row = 247;

std::string Decimal(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

std::string Hexadecimal(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// Shows negative values as the field's own width: -1 is 0xFF in a one-byte field and 0xFFFF in a
// two-byte field; any other width keeps all 32 bits.
std::uint32_t Masked(const FieldEntry &entry) {
    const auto bits = static_cast<std::uint32_t>(entry.value);
    switch (entry.width) {
    case 1:
        return bits & 0xFFu;
    case 2:
        return bits & 0xFFFFu;
    default:
        return bits;
    }
}

} // namespace

void CalFileDlg::OnGetCellInfo(CellInfo &info) {
    // Pulls the controls first, so the byte-order flag is current when a cell is asked for.
    UpdateData(true);
    if (info.row < 0 || static_cast<std::size_t>(info.row) >= fieldEntries.size()) {
        return; // no such entry: the cell keeps the list's defaults
    }
    const FieldEntry &entry = fieldEntries[static_cast<std::size_t>(info.row)];
    switch (info.column) {
    case kNameColumn:
        info.text = entry.name;
        info.editable = false;
        break;
    case kDecColumn:
        info.text = Decimal(entry.value);
        info.editable = true;
        break;
    case kHexColumn:
        info.text = Hexadecimal(Masked(entry));
        info.editable = false;
        break;
    default:
        break;
    }
}

void CalFileDlg::OnCellColumnChanging(CellColumnChange &change) {
    // Focus may only move to the decimal column; the name and hex columns are read-only.
    change.allow = change.newColumn != kNameColumn && change.newColumn != kHexColumn;
}

void CalFileDlg::OnEndLabelEdit(const LabelEdit &edit, int *result) {
    const bool rowKnown = edit.iItem >= 0 && static_cast<std::size_t>(edit.iItem) < fieldEntries.size();
    if (edit.pszText != nullptr && edit.iSubItem == kDecColumn && rowKnown) {
        const auto row = static_cast<std::size_t>(edit.iItem);
        fieldEntries[row].value = ParseEditedValue(edit.pszText);
        // The entry is updated even when the store is refused for a row outside the layout.
        StoreFieldValue(RfVersionCode, row, fieldEntries[row].value);
        if (view_ != nullptr && RfVersionCode == kRfVer1 && row > kLastVer1Row) {
            view_->ShowMessage("Struct1 Outside boundaries! How did this happen?");
        }
        if (view_ != nullptr && RfVersionCode == kRfVer2 && row > kLastVer2Row) {
            view_->ShowMessage("Struct2 Outside boundaries! How did this happen?");
        }
    }
    *result = 0;
    // Runs for cancelled edits too (null text), repainting that row's hex cell either way.
    if (view_ != nullptr) {
        view_->InvalidateCellText(edit.iItem, edit.iItem, kHexColumn);
    }
}

} // namespace rfcal
