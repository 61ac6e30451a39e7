#pragma once
#include <cstdint>

namespace vrdn::sysparm {

// Looks a keyword up by its exact, case-sensitive name: its keyword id and
// row index, or 0 (row untouched) when no row has that name. The index over
// the table is built on first use.
int LookupKeyword(const char *keyword, uint16_t *row);

} // namespace vrdn::sysparm
