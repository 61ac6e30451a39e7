/*
 * Turns a record's bytes into the host's field list and text dump. RunListing walks the layout
 * view's elements in order; for each it reads the bytes, widens them to 32 bits, appends a
 * DumpLine and adds a FieldEntry that carries the element's width. Around that work it refreshes
 * the host's list before and after and shows the members.
 */
#include "rfcal/ListingFrame.h"

#include "rfcal/RecordImage.h"

#include <cstdio>

namespace rfcal {

std::string DumpLine(std::string_view name, std::int32_t value) {
    const std::string text(name);
    // Measures the text first with a null buffer, then formats into a string one byte longer for
    // snprintf's terminator and trims it; name "x" with value -1 gives 8 characters.
    const int length = std::snprintf(nullptr, 0, "  %s\t%d\r\n", text.c_str(), value);
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), "  %s\t%d\r\n", text.c_str(), value);
    line.resize(static_cast<std::size_t>(length));
    return line;
}

void RunListing(const ListingLayout &listing, std::span<const std::uint8_t> record, ListingHost &host) {
    if (host.ListingSuppressed()) {
        return;
    }
    std::vector<FieldEntry> &entries = host.ListedEntries();
    // Clearing and refreshing first means the list shows zero rows while the dump is rebuilt; the
    // tests expect "refresh:0" before "show".
    entries.clear();
    host.RefreshFieldList();

    std::string &dump = host.ListedDump();
    dump.assign(listing.Header());
    const auto elements = listing.View().Elements();
    entries.reserve(elements.size());
    for (std::size_t row = 0; row < elements.size(); ++row) {
        const std::string &name = listing.DisplayName(row);
        const std::int32_t value = WidenedValue(elements[row], record);
        dump += DumpLine(name, value);
        entries.emplace_back(name, value, elements[row].width);
    }
    host.ShowMembers();
    host.RefreshFieldList();
}

} // namespace rfcal
