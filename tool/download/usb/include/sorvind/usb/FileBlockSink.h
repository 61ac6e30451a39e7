#pragma once
// Read-back blocks appended to an output file. Both read-backs trace each
// block's size and report a failed reply read. The flash read-back takes
// blocks of 1 to 0x84000 bytes (else 1) and traces its running total; the
// image read-back's buffer holds 0x20000 bytes (a larger block gives 205).

#include <cstdio>

#include "sorvind/usb/TransferBuffer.h"
#include "sorvind/usb/UsbBlockSink.h"

namespace sorvind::usb {

class FileBlockSink : public UsbBlockSink {
public:
    enum class Kind { FlashCapture, ImageCapture };

    FileBlockSink(FILE *output, Kind kind) : output_(output), kind_(kind) {}

    int Prepare(uint32_t size, uint8_t **into) override;
    int Store(uint32_t size) override;
    void OnReadFailed() override;

private:
    FILE *output_;
    Kind kind_;
    TransferBuffer buffer_;
    uint64_t total_ = 0;
};

} // namespace sorvind::usb
