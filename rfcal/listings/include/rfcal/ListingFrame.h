#pragma once
#include "rfcal/ListingHost.h"
#include "rfcal/ListingLayout.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rfcal {

// One dump line: two blanks, the name, a tab, the value, CR LF.
std::string DumpLine(std::string_view name, std::int32_t value);

// Rebuilds the field list and the text dump of a record in one pass, unless
// the host suppresses listings: clear and refresh, header, one line and one
// entry per element, show the members, refresh again.
void RunListing(const ListingLayout &listing, std::span<const std::uint8_t> record, ListingHost &host);

} // namespace rfcal
