/*
 * Fake CellListParent for the list tests. OnGetCellInfo sets the default text and editability
 * first and calls attributes last, so a test can override any cell. The public fields let a test
 * steer replies, through vetoOuterColumns and beginResult, and read back what happened, through
 * calls and endTextMax.
 */
#pragma once
#include "rfcal/CellListParent.h"

#include <functional>
#include <string>
#include <vector>

namespace rfcal::ui::testing {

// A list parent over a plain table: "r<row>c<column>" texts, column 1
// editable, every call recorded in order.
class TableParent : public CellListParent {
public:
    std::vector<std::string> calls;
    // Does nothing by default, which leaves the plain table.
    std::function<void(CellInfo &)> attributes = [](CellInfo &) {};
    // When true, moving the edit column to 0 or 2 is refused; a move to column 1 is allowed.
    bool vetoOuterColumns = false;
    int beginResult = 0;
    std::string endText;
    // Stays -1 until OnEndLabelEdit records the edit's cchTextMax.
    int endTextMax = -1;

    void OnGetCellInfo(CellInfo &info) override {
        info.text = "r" + std::to_string(info.row) + "c" + std::to_string(info.column);
        info.editable = info.column == 1;
        attributes(info);
    }
    void OnCellColumnChanging(CellColumnChange &change) override {
        calls.push_back("changing " + std::to_string(change.oldColumn) + "->" +
                        std::to_string(change.newColumn));
        if (vetoOuterColumns) {
            change.allow = change.newColumn != 0 && change.newColumn != 2;
        }
    }
    void OnCellClick(const CellHit &hit) override {
        calls.push_back("click " + std::to_string(hit.row) + "," + std::to_string(hit.column));
    }
    void OnHeaderRClick(const HeaderClick &click) override {
        calls.push_back("header " + std::to_string(click.column));
    }
    void OnEditKillFocus() override { calls.push_back("killfocus"); }
    int OnBeginLabelEdit(LabelEdit &edit) override {
        calls.push_back("begin " + std::to_string(edit.iItem) + "," + std::to_string(edit.iSubItem) + " " +
                        edit.pszText);
        return beginResult;
    }
    void OnEndLabelEdit(const LabelEdit &edit, int *result) override {
        calls.push_back("end " + std::to_string(edit.iItem) + "," + std::to_string(edit.iSubItem) + " " +
                        (edit.pszText != nullptr ? edit.pszText : "(null)"));
        endTextMax = edit.cchTextMax;
        *result = 0;
    }
};

} // namespace rfcal::ui::testing
