/*
 * Adds each byte into an 8-bit sum that wraps modulo 256, starting from the sum passed in.
 */
#include "phonesim/FlashLoaderSum.h"

namespace vrdn::phonesim {

uint8_t FlashLoaderSum(const uint8_t *data, size_t size, uint8_t sum) {
    for (size_t at = 0; at < size; ++at) {
        sum = static_cast<uint8_t>(sum + data[at]);
    }
    return sum;
}

} // namespace vrdn::phonesim
