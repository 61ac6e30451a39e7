#pragma once
// The host's side of the checksum rule: the phone reports its sum of the
// previous block in a 32-bit word, of which only the low 8 bits count;
// before the first block nothing is compared.

#include <cstdint>

namespace sorvind::usb {

class BlockChecksum {
public:
    void Keep(uint8_t sum) {
        sum_ = sum;
        kept_ = true;
    }
    void Forget() { kept_ = false; }
    bool Accepts(uint32_t word) const { return !kept_ || static_cast<uint8_t>(word) == sum_; }

private:
    uint8_t sum_ = 0;
    bool kept_ = false;
};

} // namespace sorvind::usb
