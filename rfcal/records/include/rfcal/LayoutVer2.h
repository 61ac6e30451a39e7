/*
 * Describes version 2 as a concatenation of five tables: version 1's head, three generated blocks
 * of one-byte TX VGA compensation fields, and version 1's tail. Concat lays the tables out in
 * argument order, so that order is the byte order of the record. Compile-time checks tie each
 * block's first field to its offset and the whole to 312 bytes.
 */
#pragma once
#include "rfcal/CompBlocks.h"
#include "rfcal/LayoutDecl.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// Version 2: offsets 0..111 as version 1, then the TX VGA blocks A, B and C,
// then version 1's tail 144 bytes further on with the I/Q offsets named by
// frequency point.
inline constexpr auto kCalibMeasVer2Head = std::to_array<FieldDecl>({
    Field("CalibFileVerMaj", U8),      Field("CalibFileVerMin", U8),      Field("AfcDac25c", U16),
    Field("p1ppmDacOff", I16),         Field("n1ppmDacOff", I16),         Field("AfcTempCompM30m11", I8),
    Field("AfcTempCompM10p9", I8),     Field("AfcTempCompP10p39", I8),    Field("AfcTempCompP40p59", I8),
    Field("AfcTempCompP60p80", I8),    Field("RxPgcSegSize", U8),         Field("RxPgcSegMinVal", I16),
    Field("RxPgcRefVal", I32),         Run("RxPgcSeg%dMeasVal", I16, 14), Field("RxPgcLnaSwHigh", I16),
    Field("RxPgcLnaSwLow", I16),       Field("RxPgcTempCompM30m11", I8),  Field("RxPgcTempCompM10p9", I8),
    Field("RxPgcTempCompP10p39", I8),  Field("RxPgcTempCompP40p59", I8),  Field("RxPgcTempCompP60p80", I8),
    Field("RxPgcCompAtFlowMid", I8),   Field("RxPgcCompAtFlow", I8),      Field("RxPgcCompAtFhighMid", I8),
    Field("RxPgcCompAtFhigh", I8),     Field("TxVgaSegSize", U8),         Field("TxVgaSegMinVal", I16),
    Run("TxVgaSeg%dMeasVal", I16, 16), Field("TxPAHighToLow", I16),       Field("TxPALowToHigh", I16),
    Run("TxPaDcSeg%dMeasVal", I16, 6),
});

inline constexpr auto kCalibMeasVer2Tail = std::to_array<FieldDecl>({
    Field("UnusedPaddingA", I8),  Field("TxVgaMaxDacVal", U16),
    Field("TxVgaMinDacVal", U16), Field("IoffsetFlow", I8),
    Field("QoffsetFlow", I8),     Field("IoffsetFlowMid", I8),
    Field("QoffsetFlowMid", I8),  Field("IoffsetFcenter", I8),
    Field("QoffsetFcenter", I8),  Field("IoffsetFhighMid", I8),
    Field("QoffsetFhighMid", I8), Field("IoffsetFhigh", I8),
    Field("QoffsetFhigh", I8),    Run("RampUp%d", U16, 5),
    Run("RampDn%d", U16, 5),      Field("TxIQswap", I8),
    Field("RxIQswap", I8),        Field("LnaSwDelay", U16),
    Field("TxIQDACGain", U8),     Field("TxIQCommonModeVoltage", U8),
    Field("RxADCGain", U8),       Field("BoardOptFlags", U8),
    Field("BoardRev", I32),
});

// Block A holds 25 bytes from 112, each frequency point holding five consecutive temperatures.
// FlowMid's first entry therefore lands at 117, and the P60p80/Fhigh entry at 112 + 24 = 136.
inline constexpr auto kCalibMeasVer2BlockA = blocks::TempByFreq(blocks::kTemp5, blocks::kFreq5);
// Block B holds 64 one-byte runs of count 1, each carrying its own step number. With four
// temperatures per step, step 2's M30m11 entry sits at 137 + 4 = 141.
inline constexpr auto kCalibMeasVer2BlockB = blocks::TempBySteps();
// Block C is another 64 bytes, four frequency points per step, starting right after block B at
// 201.
inline constexpr auto kCalibMeasVer2BlockC = blocks::FreqBySteps();

// Swapping any two arguments would move every offset asserted below, because offsets follow only
// from the order of the rows.
inline constexpr auto kCalibMeasVer2Fields = Concat(
    kCalibMeasVer2Head, kCalibMeasVer2BlockA, kCalibMeasVer2BlockB, kCalibMeasVer2BlockC, kCalibMeasVer2Tail);
inline constexpr StructDecl kCalibMeasVer2{"CalibMeasVer2", kCalibMeasVer2Fields};

// The 153 block bytes replace version 1's nine TX VGA compensation bytes: 168 - 9 + 153 = 312
// bytes. Likewise 104 - 9 + 153 = 248 elements, and 44 - 9 + 153 = 188 one-byte elements.
static_assert(Measure(kCalibMeasVer2).bytes == 312);
static_assert(Measure(kCalibMeasVer2).elements == 248);
static_assert(Measure(kCalibMeasVer2).ones == 188 && Measure(kCalibMeasVer2).twos == 58 &&
              Measure(kCalibMeasVer2).fours == 2);
static_assert(Measure(kCalibMeasVer2).aligned);
static_assert(OffsetOf(kCalibMeasVer2, "TxVgaTempCompM30m11Flow") == 112);
static_assert(OffsetOf(kCalibMeasVer2, "TxVgaTempCompM30m11FlowMid") == 117);
static_assert(OffsetOf(kCalibMeasVer2, "TxVgaTempCompP60p80Fhigh") == 136);
// Every run row of a block carries the raw pattern name, and OffsetOf returns the first row whose
// name matches. This finds step 1 of the first temperature.
static_assert(OffsetOf(kCalibMeasVer2, "TxVgaTempCompM30m11_%d") == 137);
static_assert(OffsetOf(kCalibMeasVer2, "TxVgaCompAtFlow%d") == 201);
// 265 = 121 + 144, the tail's shift from version 1.
static_assert(OffsetOf(kCalibMeasVer2, "UnusedPaddingA") == 265);
static_assert(OffsetOf(kCalibMeasVer2, "IoffsetFlow") == 270);
static_assert(OffsetOf(kCalibMeasVer2, "RampUp%d") == 280);
static_assert(OffsetOf(kCalibMeasVer2, "BoardRev") == 308);

} // namespace rfcal::layout
