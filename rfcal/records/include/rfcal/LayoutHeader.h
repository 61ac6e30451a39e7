/*
 * Declares the 16-byte calibration header as a field table. Compile-time checks pin its size,
 * element and width counts and the offset of its last field, so any edit to the rows that shifts
 * the layout fails to build.
 */
#pragma once
#include "rfcal/LayoutDecl.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// The 16-byte header that opens the version 5, 6 and 7 records and the two
// version 6 section files.
inline constexpr auto kCalibHeaderFields = std::to_array<FieldDecl>({
    Field("CalibFileVerMaj", U8),
    Field("CalibFileVerMin", U8),
    Field("AfcDac25c", U16),
    Field("p1ppmDacOff", I16),
    Field("n1ppmDacOff", I16),
    Field("AfcTempCompM30m11", I8),
    Field("AfcTempCompM10p9", I8),
    Field("AfcTempCompP10p39", I8),
    Field("AfcTempCompP40p59", I8),
    Field("AfcTempCompP60p80", I8),
    Field("UnUsed", I8),
    Field("size", U16),
});
inline constexpr StructDecl kCalibHeader{"CalibHeader", kCalibHeaderFields};

static_assert(Measure(kCalibHeader).bytes == 16);
static_assert(Measure(kCalibHeader).elements == 12);
static_assert(Measure(kCalibHeader).ones == 8 && Measure(kCalibHeader).twos == 4 &&
              Measure(kCalibHeader).fours == 0);
// The five AFC temperature bytes sit at 8..12 and UnUsed at 13, which puts size at 14, two bytes
// before the end.
static_assert(OffsetOf(kCalibHeader, "size") == 14);

} // namespace rfcal::layout
