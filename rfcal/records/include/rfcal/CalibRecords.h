#pragma once
#include "rfcal/LayoutVer1.h"
#include "rfcal/LayoutVer2.h"
#include "rfcal/LayoutVer3.h"
#include "rfcal/LayoutVer5.h"
#include "rfcal/LayoutVer6.h"
#include "rfcal/LayoutVer7.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace rfcal {

// A calibration record as the byte image of its layout, every multi-byte
// field least significant byte first; zero-filled when constructed.
template <std::size_t N> struct CalibRecord {
    static constexpr std::size_t kSize = N;
    std::array<std::uint8_t, N> bytes{};
};

struct CalibMeasVer1 : CalibRecord<SizeOf(layout::kCalibMeasVer1)> {};
struct CalibMeasVer2 : CalibRecord<SizeOf(layout::kCalibMeasVer2)> {};
struct CalibMeasVer3 : CalibRecord<SizeOf(layout::kCalibMeasVer3)> {};
struct CalibMeasVer5 : CalibRecord<SizeOf(layout::kCalibMeasVer5)> {};
struct CalibMeasVer6 : CalibRecord<SizeOf(layout::kCalibMeasVer6)> {};
struct CalibMeasVer7 : CalibRecord<SizeOf(layout::kCalibMeasVer7)> {};

static_assert(CalibMeasVer1::kSize == 168 && CalibMeasVer2::kSize == 312 && CalibMeasVer3::kSize == 1064);
static_assert(CalibMeasVer5::kSize == 1100 && CalibMeasVer6::kSize == 2184 && CalibMeasVer7::kSize == 3700);

} // namespace rfcal
