#pragma once
#include "rfcal/CellInfo.h"
#include "rfcal/CellMessages.h"

namespace rfcal {

// What the cell list asks and tells its parent, one call per message; every
// call is synchronous. The defaults leave the records as they came.
class CellListParent {
public:
    virtual ~CellListParent() = default;

    virtual void OnGetCellInfo(CellInfo &) {}
    virtual void OnCellColumnChanging(CellColumnChange &) {}
    virtual void OnCellClick(const CellHit &) {}
    virtual void OnHeaderRClick(const HeaderClick &) {}
    virtual void OnEditKillFocus() {}
    // 1 refuses the edit.
    virtual int OnBeginLabelEdit(LabelEdit &) { return 0; }
    virtual void OnEndLabelEdit(const LabelEdit &, int *result) { *result = 0; }
    // Only while the list leaves finds to its parent: the row found, -1 for none.
    virtual int OnFindItem(const FindItem &) { return -1; }
};

} // namespace rfcal
