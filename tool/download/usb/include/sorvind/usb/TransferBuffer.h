#pragma once
// The buffer a download reads its blocks into: grown to each block the phone
// asks for (never beyond the download's limit) and cleared before use.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvind::usb {

class TransferBuffer {
public:
    // size bytes, cleared; 205 with "\nError, failed to allocate memory."
    // when they cannot be had.
    int Reserve(uint32_t size);
    uint8_t *Data() { return bytes_.data(); }
    size_t Capacity() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace sorvind::usb
