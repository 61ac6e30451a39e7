#pragma once
// A buffer in memory sent in the blocks the phone asks for, from a running
// offset; a block beyond what remains gives 205, so no byte behind the
// caller's buffer ever goes to the phone.

#include <cstdint>

#include "sorvind/usb/SingleGroupSource.h"

namespace sorvind::usb {

class BufferBlockSource : public SingleGroupSource {
public:
    BufferBlockSource(const uint8_t *buffer, uint32_t size, const UsbStartPacket &start)
        : SingleGroupSource(start), buffer_(buffer), size_(size) {}

    int Prepare(uint32_t size) override;
    int Fill(uint32_t size, const uint8_t **data) override;

private:
    const uint8_t *buffer_;
    uint32_t size_;
    uint32_t offset_ = 0;
};

} // namespace sorvind::usb
