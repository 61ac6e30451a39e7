/*
 * Grows a byte buffer on demand and never shrinks it. It zeroes the asked length before each use.
 */
#include "sorvind/usb/TransferBuffer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "sorvind_result.h"

namespace sorvind::usb {

int TransferBuffer::Reserve(uint32_t size) {
    try {
        if (bytes_.size() < size)
            bytes_.resize(size);
    } catch (const std::bad_alloc &) {
        std::printf("\nError, failed to allocate memory.");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    // Only the first size bytes are cleared, so any larger tail keeps old data.
    std::fill_n(bytes_.begin(), size, uint8_t{0});
    return TOOL_RESULT_OK;
}

} // namespace sorvind::usb
