#pragma once
#include <cstddef>
#include <set>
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
    const char *reason;
};

// The compiler's own sample: its rows without a print form, the rows that
// print with the other image, and the audio words derived from the printed
// zeros of lines the sample does not hold.
std::vector<RoundTripException> SharedRoundTripExceptions();

// The images compiled from the print-back (with no-fail) differ from the
// first ones exactly at the listed ranges: every listed range differs in at
// least one byte, and no byte outside them differs. Images 1 and 2 sit at
// index 0 and 1.
void ExpectRoundTripDifferences(std::span<const RoundTripException> expected,
                                std::span<const std::string> first, std::span<const std::string> second,
                                const std::string &what);

// Keywords whose printed lines never compile back, whatever the image: GPIO
// (no number), the profile rows (band column) and the TX_GPIO_ rows that
// print word 0 only.
std::set<std::string> NeverCompilingBack();

// The keywords of the lines a no-fail compile reported as problems.
std::set<std::string> ProblemKeywords(const std::string &report);

} // namespace sysparm_test
