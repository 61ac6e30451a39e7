#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ImageView.h"
#include "LineValues.h"
#include "ParmTextBuffer.h"

namespace vrdn::sysparm {

inline constexpr int kGroupCoefficients = 5;

// Groups of five coefficients per mode in the independent image, each group
// stored last coefficient first: coefficient k of group g (from 0) is word
// g * 5 + 4 - k of the mode's block. Filter sections are the same layout.
struct CoefficientBlock {
    uint32_t base = 0;       // the block of mode 0
    uint32_t modeStride = 0; // bytes from one mode's block to the next
    int modes = 0;
    int groups = 0;

    constexpr uint32_t WordAt(int mode, int group, int k) const {
        return base + modeStride * static_cast<uint32_t>(mode) +
               2u * static_cast<uint32_t>(group * kGroupCoefficients + kGroupCoefficients - 1 - k);
    }
};

// Stores the five coefficients that follow token first into one group.
void StoreGroup(ImageView image, const CoefficientBlock &block, int mode, int group, LineValues &values,
                int first);

// Every mode's groups in text order as 16-bit words from buffer offset at;
// gives the offset behind them.
std::size_t AnswerGroups(ParmTextBuffer &buffer, std::size_t at, const ImageView &image,
                         const CoefficientBlock &block);

// The print-back form shared by the voice filter groups and the IIR and
// equalizer coefficients: heading, rule, one line per mode and group
// (numbered from 1), an empty line after each mode.
void PrintGroupLines(std::FILE *out, const char *keyword, const ImageView &image,
                     const CoefficientBlock &block, const char *rule);

} // namespace vrdn::sysparm
