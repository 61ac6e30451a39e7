#pragma once
#include "rfcal/ListingHost.h"

#include <string>
#include <vector>

namespace rfcal::testing {

// Records what a listing asks of its host: "refresh:N" with the entry count
// at each refresh, "show" at each display of the members.
class RecordingHost : public ListingHost {
public:
    bool suppressed = false;
    std::vector<FieldEntry> entries;
    std::string dump;
    std::vector<std::string> events;

    bool ListingSuppressed() const override { return suppressed; }
    std::vector<FieldEntry> &ListedEntries() override { return entries; }
    std::string &ListedDump() override { return dump; }
    void RefreshFieldList() override { events.push_back("refresh:" + std::to_string(entries.size())); }
    void ShowMembers() override { events.push_back("show"); }
};

} // namespace rfcal::testing
