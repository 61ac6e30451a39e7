/*
 * Receives uploaded blocks into a caller's fixed buffer. Prepare checks that the block fits in
 * what remains past the offset and hands out that spot; Store then moves the offset on by the
 * block's size.
 */
#include "sorvind/usb/BufferBlockSink.h"

#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int BufferBlockSink::Prepare(uint32_t size, uint8_t **into) {
    if (size > size_ - offset_) {
        UpdaterTrace(1, "Updater: block of %u bytes announced, %u left in the buffer\n", size,
                     size_ - offset_);
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    *into = buffer_ + offset_;
    return TOOL_RESULT_OK;
}

int BufferBlockSink::Store(uint32_t size) {
    offset_ += size;
    return TOOL_RESULT_OK;
}

} // namespace sorvind::usb
