/*
 * A byte checksum and a four-byte order swap used on transferred blocks.
 */
#include "sorvind/ByteHelpers.h"

#include <utility>

namespace sorvind {

uint8_t ByteSum8(const void *buffer, size_t length) {
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
        // The sum wraps modulo 256: 0xFF + 0x02 gives 0x01.
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

void SwapWords32(uint8_t *buffer, size_t length) {
    // Any trailing 1 to 3 bytes stay as they are. Writing i + 4 <= length avoids unsigned
    // underflow when length is short.
    for (size_t i = 0; i + 4 <= length; i += 4) {
        std::swap(buffer[i], buffer[i + 3]);
        std::swap(buffer[i + 1], buffer[i + 2]);
    }
}

} // namespace sorvind
