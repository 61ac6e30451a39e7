/*
 * Describes the version 1 calibration record as one flat table of scalars and numbered runs. It
 * checks at compile time that the rows add up to 168 bytes and that every element sits on a
 * multiple of its width. The asserted offsets fix where the RX block, the TX VGA compensation
 * bytes and the board tail start. Version 2 repeats the first 112 bytes of this table unchanged.
 */
#pragma once
#include "rfcal/LayoutDecl.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// Version 1: a flat record of 168 bytes, no header, sections or bands.
inline constexpr auto kCalibMeasVer1Fields = std::to_array<FieldDecl>({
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
    Run("RxPgcSeg%dMeasVal", I16, 14),
    Field("RxPgcLnaSwHigh", I16),
    Field("RxPgcLnaSwLow", I16),
    Field("RxPgcTempCompM30m11", I8),
    Field("RxPgcTempCompM10p9", I8),
    Field("RxPgcTempCompP10p39", I8),
    Field("RxPgcTempCompP40p59", I8),
    Field("RxPgcTempCompP60p80", I8),
    Field("RxPgcCompAtFlowMid", I8), // the low-middle point comes first here
    Field("RxPgcCompAtFlow", I8),
    Field("RxPgcCompAtFhighMid", I8),
    Field("RxPgcCompAtFhigh", I8),
    Field("TxVgaSegSize", U8),
    Field("TxVgaSegMinVal", I16),
    Run("TxVgaSeg%dMeasVal", I16, 16),
    Field("TxPAHighToLow", I16),
    Field("TxPALowToHigh", I16),
    Run("TxPaDcSeg%dMeasVal", I16, 6),
    Field("TxVgaTempCompM30m11", I8),
    Field("TxVgaTempCompM10p9", I8),
    Field("TxVgaTempCompP10p39", I8),
    Field("TxVgaTempCompP40p59", I8),
    Field("TxVgaTempCompP60p80", I8),
    Field("TxVgaCompAtFlowMid", I8),
    Field("TxVgaCompAtFlow", I8),
    Field("TxVgaCompAtFhighMid", I8),
    Field("TxVgaCompAtFhigh", I8),
    Field("UnusedPaddingA", I8),
    Field("TxVgaMaxDacVal", U16),
    Field("TxVgaMinDacVal", U16),
    Field("Ioffset1920", I8),
    Field("Qoffset1920", I8),
    Field("Ioffset1935", I8),
    Field("Qoffset1935", I8),
    Field("Ioffset1950", I8),
    Field("Qoffset1950", I8),
    Field("Ioffset1965", I8),
    Field("Qoffset1965", I8),
    Field("Ioffset1980", I8),
    Field("Qoffset1980", I8),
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
inline constexpr StructDecl kCalibMeasVer1{"CalibMeasVer1", kCalibMeasVer1Fields};

static_assert(Measure(kCalibMeasVer1).bytes == 168);
// The 104 elements split into 44 one-byte, 58 two-byte and the two 4-byte fields RxPgcRefVal and
// BoardRev; 44 + 2 × 58 + 4 × 2 = 168.
static_assert(Measure(kCalibMeasVer1).elements == 104);
static_assert(Measure(kCalibMeasVer1).ones == 44 && Measure(kCalibMeasVer1).twos == 58 &&
              Measure(kCalibMeasVer1).fours == 2);
// UnusedPaddingA at 121 moves TxVgaMaxDacVal to the even offset 122; without it this flag would
// turn false.
static_assert(Measure(kCalibMeasVer1).aligned);
static_assert(OffsetOf(kCalibMeasVer1, "RxPgcRefVal") == 16);
// Worked total: 16 + 4 (reference) + 28 (14 RX segments) + 4 + 5 + 4 + 1 + 2 + 32 (16 TX segments)
// + 4 + 12 (six DC segments) = 112.
static_assert(OffsetOf(kCalibMeasVer1, "TxVgaTempCompM30m11") == 112);
static_assert(OffsetOf(kCalibMeasVer1, "UnusedPaddingA") == 121);
static_assert(OffsetOf(kCalibMeasVer1, "BoardRev") == 164);

} // namespace rfcal::layout
