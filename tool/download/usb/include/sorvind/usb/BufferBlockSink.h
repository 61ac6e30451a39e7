#pragma once
// Read-back blocks stored one after the other into the caller's buffer; a
// block beyond what remains of it gives 205.

#include <cstdint>

#include "sorvind/usb/UsbBlockSink.h"

namespace sorvind::usb {

class BufferBlockSink : public UsbBlockSink {
public:
    BufferBlockSink(uint8_t *buffer, uint32_t size) : buffer_(buffer), size_(size) {}

    int Prepare(uint32_t size, uint8_t **into) override;
    int Store(uint32_t size) override;

private:
    uint8_t *buffer_;
    uint32_t size_;
    uint32_t offset_ = 0;
};

} // namespace sorvind::usb
