/*
 * Describes version 3. Version 2's per-band rows sit in a 252-byte band record that repeats four
 * times between a short head and the ramp and board tail. The band record builds its TX VGA blocks
 * from the four-temperature and four-frequency name sets, so its first block has 16 bytes rather
 * than 25. Compile-time checks pin the band size, the record size of 1064 bytes and the alignment
 * of every element.
 */
#pragma once
#include "rfcal/CompBlocks.h"
#include "rfcal/LayoutDecl.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// These rows cover offsets 0..93 of each band. UnusedPaddingB at 45 follows five temperature bytes
// and eight LNA-split compensation bytes, and keeps the 16 TX segments at the even offset 46.
inline constexpr auto kRfBandParamsVer3Head = std::to_array<FieldDecl>({
    Run("RxPgcSeg%dMeasVal", I16, 14),
    Field("RxPgcLnaSwHigh", I16),
    Field("RxPgcLnaSwLow", I16),
    Field("RxPgcTempCompM30m11", I8),
    Field("RxPgcTempCompM10p9", I8),
    Field("RxPgcTempCompP10p39", I8),
    Field("RxPgcTempCompP40p59", I8),
    Field("RxPgcTempCompP60p80", I8),
    Field("RxPgcCompAtHighLnaAtFlow", I8),
    Field("RxPgcCompAtHighLnaAtFlowMid", I8),
    Field("RxPgcCompAtHighLnaAtFhighMid", I8),
    Field("RxPgcCompAtHighLnaAtFhigh", I8),
    Field("RxPgcCompAtLowLnaAtFlow", I8),
    Field("RxPgcCompAtLowLnaAtFlowMid", I8),
    Field("RxPgcCompAtLowLnaAtFhighMid", I8),
    Field("RxPgcCompAtLowLnaAtFhigh", I8),
    Field("UnusedPaddingB", I8),
    Run("TxVgaSeg%dMeasVal", I16, 16),
    Field("TxPAHighToLow", I16),
    Field("TxPALowToHigh", I16),
    Run("TxPaDcSeg%dMeasVal", I16, 6),
});

inline constexpr auto kRfBandParamsVer3Tail = std::to_array<FieldDecl>({
    Field("TxVgaMaxDacVal", U16),
    Field("TxVgaMinDacVal", U16),
    Field("IoffsetFlow", I8),
    Field("QoffsetFlow", I8),
    Field("IoffsetFlowMid", I8),
    Field("QoffsetFlowMid", I8),
    Field("IoffsetFcenter", I8),
    Field("QoffsetFcenter", I8),
    Field("IoffsetFhighMid", I8),
    Field("QoffsetFhighMid", I8),
    Field("IoffsetFhigh", I8),
    Field("QoffsetFhigh", I8),
});

// Starting at 94, the compensation blocks take 16, 64 and 64 bytes, placing them at 94, 110 and
// 174. The tail starts at 238, and 238 + 14 = 252.
inline constexpr auto kRfBandParamsVer3Fields =
    Concat(kRfBandParamsVer3Head, blocks::TempByFreq(blocks::kTemp4, blocks::kFreq4), blocks::TempBySteps(),
           blocks::FreqBySteps(), kRfBandParamsVer3Tail);
inline constexpr StructDecl kRfBandParamsVer3{"RfBandParamsVer3", kRfBandParamsVer3Fields};

// Changing this count moves every row after the band array; RampUp%d at 1032 = 24 + 4 × 252
// depends on it.
inline constexpr int kVer3Bands = 4;

// Sixteen head fields end at 24, where the band array starts. UnusedPaddingA and TxVgaSegSize fill
// 20..21 and put TxVgaSegMinVal at the even offset 22.
inline constexpr auto kCalibMeasVer3Fields = std::to_array<FieldDecl>({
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
    Field("RxPgcSegSize", U8),
    Field("RxPgcSegMinVal", I16),
    Field("RxPgcRefVal", I32),
    Field("UnusedPaddingA", U8),
    Field("TxVgaSegSize", U8),
    Field("TxVgaSegMinVal", I16),
    Member("RfBandParams", kRfBandParamsVer3, kVer3Bands),
    Run("RampUp%d", U16, 5),
    Run("RampDn%d", U16, 5),
    Field("TxIQswap", I8),
    Field("RxIQswap", I8),
    Field("LnaSwDelay", U16),
    Field("TxIQDACGain", U8),
    Field("TxIQCommonModeVoltage", U8),
    Field("RxADCGain", U8),
    Field("BoardOptFlags", U8),
    Field("BoardRev", I32),
});
inline constexpr StructDecl kCalibMeasVer3{"CalibMeasVer3", kCalibMeasVer3Fields};

static_assert(Measure(kRfBandParamsVer3).bytes == 252);
static_assert(Measure(kRfBandParamsVer3).elements == 210);
static_assert(OffsetOf(kRfBandParamsVer3, "UnusedPaddingB") == 45);
static_assert(OffsetOf(kRfBandParamsVer3, "TxVgaTempCompM30m11Flow") == 94);
static_assert(OffsetOf(kRfBandParamsVer3, "TxVgaTempCompM30m11_%d") == 110);
static_assert(OffsetOf(kRfBandParamsVer3, "TxVgaCompAtFlow%d") == 174);
static_assert(OffsetOf(kRfBandParamsVer3, "TxVgaMaxDacVal") == 238);
static_assert(OffsetOf(kCalibMeasVer3, "RfBandParams") == 24);
// After the bands come 20 ramp bytes, 2 swap bytes, 2 delay bytes, 4 gain and flag bytes and the
// 4-byte BoardRev: 1032 + 32 = 1064.
static_assert(OffsetOf(kCalibMeasVer3, "RampUp%d") == 1032);
static_assert(Measure(kCalibMeasVer3).bytes == 1064);
// 874 = 16 head fields + 4 × 210 band elements + 18 tail fields.
static_assert(Measure(kCalibMeasVer3).elements == 874);
static_assert(Measure(kCalibMeasVer3).ones == 688 && Measure(kCalibMeasVer3).twos == 184 &&
              Measure(kCalibMeasVer3).fours == 2);
// Both 24 and 252 are multiples of 4, so every band starts on a 4-byte boundary and its two-byte
// rows stay even in all four copies.
static_assert(Measure(kCalibMeasVer3).aligned);

} // namespace rfcal::layout
