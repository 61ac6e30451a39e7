#pragma once
// How the station's own waits are scaled: 1 in the product, larger in tests
// that need the waits short.

#include <algorithm>
#include <cstdint>

namespace tarrowin {

class TimeScale {
public:
    explicit TimeScale(uint32_t divisor = 1) : divisor_(std::max<uint32_t>(divisor, 1)) {}
    uint32_t Ms(uint32_t milliseconds) const { return std::max<uint32_t>(milliseconds / divisor_, 1); }

private:
    uint32_t divisor_;
};

} // namespace tarrowin
