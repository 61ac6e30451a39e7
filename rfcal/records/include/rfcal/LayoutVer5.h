/*
 * Describes version 5: the 16-byte header followed by a band-dependent and a band-independent
 * section, each nested as a record. The dependent section carries three band records of 340 bytes.
 * In these records, two-dimensional TX VGA tables and a list of uplink channel frequencies take
 * the place of version 3's generated one-byte blocks. The independent section gathers the RX and
 * TX scalars, the ramps and the board fields. Section offsets in the checks are written as
 * whole-record offset minus section start, so both views can be compared at a glance.
 */
#pragma once
#include "rfcal/LayoutDecl.h"
#include "rfcal/LayoutHeader.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// Offsets 0..93 repeat version 3's band head. Then come the channel list and three tables given as
// rows by columns: 94 + 10 + 28 + 112 + 64 = 308 before the DAC limits. Three padding rows at
// 335..339 round the band up to 340.
inline constexpr auto kRfBandParamsVer5Fields = std::to_array<FieldDecl>({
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
    Field("UnusedPaddingA", I8),
    Run("TxVgaSeg%dMeasVal", I16, 16),
    Field("TxPAHighToLow", I16),
    Field("TxPALowToHigh", I16),
    Run("TxPaDcSeg%dMeasVal", I16, 6),
    Array("uplinkChFreq", U16, 5),
    Array("TxVgaTempFreqComp", I8, 7, 4), // temperature row, frequency point
    Array("TxVgaTempPwrComp", I8, 7, 16),
    Array("TxVgaFreqPwrComp", I8, 4, 16),
    Field("TxVgaMaxDacVal", U16),
    Field("TxVgaMinDacVal", U16),
    Array("Tx24dBMaxPwr", I16, 5),
    Field("CompBetaCD", U16),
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
    Field("CalTXPower24dBmOffset", U8),
    Field("UnusedPaddingC", U8),
    Field("UnusedPaddingD", I16),
    Field("UnusedPaddingE", U16),
});
inline constexpr StructDecl kRfBandParamsVer5{"RfBandParamsVer5", kRfBandParamsVer5Fields};

// Three bands instead of version 3's four give 3 × 340 = 1020 bytes of band data.
inline constexpr int kVer5Bands = 3;

// Ten one-byte fields come first, then UnusedPaddingG at 10, which brings the band array to offset
// 12, a multiple of 4.
inline constexpr auto kDepCalibMeasVer5Fields = std::to_array<FieldDecl>({
    Field("TxCompTempBoundaries", U8),
    Array("TxCompTempMax", I8, 8),
    Field("RxTxCompResolution", U8),
    Field("UnusedPaddingG", U16),
    Member("RfBandParams", kRfBandParamsVer5, kVer5Bands),
});
inline constexpr StructDecl kDepCalibMeasVer5{"DepCalibMeasVer5", kDepCalibMeasVer5Fields};

// UnusedPaddingH at 6 puts RxPgcRefVal at 8 within this section, which is 1056 in the whole
// record, keeping the 4-byte field aligned in both.
inline constexpr auto kIndCalibMeasVer5Fields = std::to_array<FieldDecl>({
    Array("NVRAMBandIndex", U8, 3),
    Field("RxPgcSegSize", U8),
    Field("RxPgcSegMinVal", I16),
    Field("UnusedPaddingH", I16),
    Field("RxPgcRefVal", I32),
    Field("UnusedPaddingB", U8),
    Field("TxVgaSegSize", U8),
    Field("TxVgaSegMinVal", I16),
    Run("RampUp%d", U16, 5),
    Run("RampDn%d", U16, 5),
    Field("TxIQswap", I8),
    Field("RxIQswap", I8),
    Field("LnaSwDelay", U16),
    Field("UnusedPaddingI", U16),
    Field("UnusedPaddingJ", I16),
    Field("TxIQDACGain", U8),
    Field("TxIQCommonModeVoltage", U8),
    Field("RxADCGain", U8),
    Field("BoardOptFlags", U8),
    Field("BoardRev", I32),
});
inline constexpr StructDecl kIndCalibMeasVer5{"IndCalibMeasVer5", kIndCalibMeasVer5Fields};

// The record is the header (16), the dependent section (1032) and the independent section (52),
// 1100 bytes in all; the member order fixes indCalibMeas at 1048.
inline constexpr auto kCalibMeasVer5Fields = std::to_array<FieldDecl>({
    Member("hdr", kCalibHeader),
    Member("depCalibMeas", kDepCalibMeasVer5),
    Member("indCalibMeas", kIndCalibMeasVer5),
});
inline constexpr StructDecl kCalibMeasVer5{"CalibMeasVer5", kCalibMeasVer5Fields};

static_assert(Measure(kRfBandParamsVer5).bytes == 340);
static_assert(Measure(kRfBandParamsVer5).elements == 285);
static_assert(OffsetOf(kRfBandParamsVer5, "uplinkChFreq") == 94);
static_assert(OffsetOf(kRfBandParamsVer5, "TxVgaTempFreqComp") == 104);
static_assert(OffsetOf(kRfBandParamsVer5, "TxVgaTempPwrComp") == 132);
static_assert(OffsetOf(kRfBandParamsVer5, "TxVgaFreqPwrComp") == 244);
static_assert(OffsetOf(kRfBandParamsVer5, "Tx24dBMaxPwr") == 312);
static_assert(OffsetOf(kRfBandParamsVer5, "UnusedPaddingE") == 338);
static_assert(Measure(kDepCalibMeasVer5).bytes == 1032);
// The 11 elements before the bands are TxCompTempBoundaries, the eight TxCompTempMax bytes,
// RxTxCompResolution and UnusedPaddingG.
static_assert(Measure(kDepCalibMeasVer5).elements == 11 + 3 * 285);
static_assert(OffsetOf(kDepCalibMeasVer5, "RfBandParams") == 28 - 16);
static_assert(Measure(kIndCalibMeasVer5).bytes == 52);
static_assert(Measure(kIndCalibMeasVer5).elements == 30);
static_assert(OffsetOf(kIndCalibMeasVer5, "RxPgcRefVal") == 1056 - 1048);
static_assert(OffsetOf(kCalibMeasVer5, "depCalibMeas") == 16);
static_assert(OffsetOf(kCalibMeasVer5, "indCalibMeas") == 1048);
static_assert(Measure(kCalibMeasVer5).bytes == 1100);
static_assert(Measure(kCalibMeasVer5).elements == 908);
// 720 + 2 × 186 + 4 × 2 = 1100. The 908 elements are 12 in the header, 866 in the dependent
// section and 30 in the independent section.
static_assert(Measure(kCalibMeasVer5).ones == 720 && Measure(kCalibMeasVer5).twos == 186 &&
              Measure(kCalibMeasVer5).fours == 2);
static_assert(Measure(kCalibMeasVer5).aligned);

} // namespace rfcal::layout
