#pragma once
#include "rfcal/LayoutDecl.h"

#include <array>
#include <string_view>

// The one-byte TX VGA compensation blocks of versions 2 and 3, generated as
// cross products of their name parts in the order the record lays them out.
namespace rfcal::blocks {

// Temperature ranges -30..-11, -10..+9, +10..+39, +40..+59, +60..+80.
inline constexpr std::array<std::string_view, 5> kTemp5{"M30m11", "M10p9", "P10p39", "P40p59", "P60p80"};
// The same without +10..+39, as the later blocks have it.
inline constexpr std::array<std::string_view, 4> kTemp4{"M30m11", "M10p9", "P40p59", "P60p80"};
// Frequency points from low to high.
inline constexpr std::array<std::string_view, 5> kFreq5{"Flow", "FlowMid", "Fcenter", "FhighMid", "Fhigh"};
// The same without the centre.
inline constexpr std::array<std::string_view, 4> kFreq4{"Flow", "FlowMid", "FhighMid", "Fhigh"};

inline constexpr int kSteps = 16;

// "TxVgaTempComp" + temperature + frequency; the frequency changes slowest.
template <std::size_t T, std::size_t F>
constexpr std::array<FieldDecl, T * F> TempByFreq(const std::array<std::string_view, T> &temps,
                                                  const std::array<std::string_view, F> &freqs) {
    std::array<FieldDecl, T * F> out{};
    std::size_t at = 0;
    for (std::string_view freq : freqs) {
        for (std::string_view temp : temps) {
            out[at++] = Field(FieldName("TxVgaTempComp", temp, freq), FieldType::Int8);
        }
    }
    return out;
}

// "TxVgaTempComp" + temperature + "_" + step; the step (1..16) changes slowest.
constexpr std::array<FieldDecl, kTemp4.size() * kSteps> TempBySteps() {
    std::array<FieldDecl, kTemp4.size() * kSteps> out{};
    std::size_t at = 0;
    for (int step = 1; step <= kSteps; ++step) {
        for (std::string_view temp : kTemp4) {
            out[at++] = Run(FieldName("TxVgaTempComp", temp, "_%d"), FieldType::Int8, 1, step);
        }
    }
    return out;
}

// "TxVgaCompAt" + frequency + step; the step (1..16) changes slowest.
constexpr std::array<FieldDecl, kFreq4.size() * kSteps> FreqBySteps() {
    std::array<FieldDecl, kFreq4.size() * kSteps> out{};
    std::size_t at = 0;
    for (int step = 1; step <= kSteps; ++step) {
        for (std::string_view freq : kFreq4) {
            out[at++] = Run(FieldName("TxVgaCompAt", freq, "%d"), FieldType::Int8, 1, step);
        }
    }
    return out;
}

} // namespace rfcal::blocks
