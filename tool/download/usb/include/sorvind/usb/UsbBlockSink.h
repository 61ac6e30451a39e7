#pragma once
// Where a read-back puts the blocks the phone sends: UsbBlockUpload runs
// the exchange around it.

#include <cstdint>

namespace sorvind::usb {

class UsbBlockSink {
public:
    virtual ~UsbBlockSink() = default;
    // The phone announces size bytes: traces, size checks, buffers; 0 goes
    // on. *into: where they are received.
    virtual int Prepare(uint32_t size, uint8_t **into) = 0;
    // The block is in: 0, or the failure that ends the read-back.
    virtual int Store(uint32_t size) = 0;
    virtual void OnReadFailed() {}
};

} // namespace sorvind::usb
