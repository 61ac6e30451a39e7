#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace sysparm_test {

// Bytes a print-back of a compiled image does not compile back to, with why.
struct RoundTripException {
    const char *keyword;
    int image; // 1 independent, 2 dependent
    std::size_t offset;
    std::size_t bytes;
    bool shownBySample; // the sample's round trip changes these bytes
    const char *reason;
};

// The exceptions of the rows every family shares: the compiler's own sample
// rows and the audio words derived from lines the sample does not hold.
std::vector<RoundTripException> SharedRoundTripExceptions();

// Checks that each exception shown by the sample differs between `first` and
// `second` (images 1 and 2 at index 0 and 1), then zeroes its bytes in both.
void MaskRoundTripExceptions(std::span<const RoundTripException> exceptions, std::span<std::string> first,
                             std::span<std::string> second);

} // namespace sysparm_test
