#pragma once
#include "rfcal/FieldEntry.h"

#include <string>
#include <vector>

namespace rfcal {

// What a listing needs of the dialog that owns the field list.
class ListingHost {
public:
    virtual ~ListingHost() = default;

    // True while the dialog serves a batch conversion: listings do nothing.
    virtual bool ListingSuppressed() const = 0;
    virtual std::vector<FieldEntry> &ListedEntries() = 0;
    virtual std::string &ListedDump() = 0;
    // Sets the list's row count from the entries.
    virtual void RefreshFieldList() = 0;
    // Shows the members in the controls.
    virtual void ShowMembers() = 0;
};

} // namespace rfcal
