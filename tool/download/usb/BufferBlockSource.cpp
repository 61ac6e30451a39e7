/*
 * Serves download blocks straight out of a caller's buffer. Prepare refuses a block larger than
 * what remains past the offset. Fill then hands out a pointer to that spot and moves the offset on
 * by the block's size.
 */
#include "sorvind/usb/BufferBlockSource.h"

#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int BufferBlockSource::Prepare(uint32_t size) {
    UpdaterTrace(4, "Updater: sector size = 0x%08x", size);
    if (size > size_ - offset_) {
        UpdaterTrace(1, "Updater: block of %u bytes asked, %u left in the buffer\n", size, size_ - offset_);
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    return TOOL_RESULT_OK;
}

int BufferBlockSource::Fill(uint32_t size, const uint8_t **data) {
    *data = buffer_ + offset_;
    offset_ += size;
    return TOOL_RESULT_OK;
}

} // namespace sorvind::usb
