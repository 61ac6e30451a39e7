#pragma once
// Flash image files for the programs' and the older download's tests.

#include <cstdint>
#include <vector>

namespace vrdn::console::testing {

// A WinMobile bin file ("B000FF\n", image start 0x80001000) with one record
// of recordLength data bytes at 0x80001000, then the end record.
std::vector<uint8_t> WinMobileImage(uint32_t recordLength);

} // namespace vrdn::console::testing
