#pragma once
// The flash loader's sum of a sector or batch: every byte added as an
// unsigned 8-bit value, modulo 256. The phone reports it to the host after
// each sector (or batch of records).

#include <cstddef>
#include <cstdint>

namespace vrdn::phonesim {

// sum, with the size bytes at data added; a sector received in pieces is
// summed piece by piece, each starting from the sum so far.
uint8_t FlashLoaderSum(const uint8_t *data, size_t size, uint8_t sum = 0);

} // namespace vrdn::phonesim
