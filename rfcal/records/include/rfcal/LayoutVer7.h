/*
 * Declares the version 7 record layout as constexpr field tables. Each band struct is embedded
 * three times into its section with Member, and the header and both sections make up
 * CalibMeasVer7. The band-independent band struct extends the version 6 head through Concat. The
 * static_asserts fix sizes, offsets and element counts, so a table edit that shifts any field
 * fails the build.
 */
#pragma once
#include "rfcal/LayoutDecl.h"
#include "rfcal/LayoutHeader.h"
#include "rfcal/LayoutVer6.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// Band-dependent parameters, 792 bytes per band. A padding field fills each gap before a wider
// field: RxPgcCompLna ends at 180 + 63 = 243, so UnusedPadding5 takes byte 243 and TxPAHighToLow
// starts at the even offset 244.
inline constexpr auto kRfBandParamsVer7Fields = std::to_array<FieldDecl>({
    Array("AntennaPwrIndex", U16, 9, 2),
    Array("lnaGains", U16, 9, 2),
    Array("lpfGains", U16, 9, 2),
    Array("digGains", U16, 9, 2),
    Array("LnaSwHigh", U16, 9),
    Array("LnaSwLow", U16, 9),
    Array("RxPgcCompLna", I8, 7, 9),
    Field("UnusedPadding5", U8),
    Field("TxPAHighToLow", I16),
    Field("TxPALowToHigh", I16),
    Array("Ioffset", U16, 5, 3),
    Array("Qoffset", U16, 5, 3),
    Array("GainPhaseErr", U16, 8),
    Array("FineGain", U16, 20),
    Array("TxSlope", U16, 20),
    Array("uplinkChFreq", U16, 17),
    Field("UnusedPadding4", U16),
    Array("downlinkChFreq", U16, 8),
    Field("NumOfUplinkFreq", U8),
    Field("NumOfDownlinkFreq", U8),
    Field("UnusedPadding4a", U16),
    Array("TxVgaFreqPwrComp", I8, 16, 20),
    Field("FilterCap", U8),
    Field("UnusedPadding8", U8),
    Field("CompBetaCD", U16),
    Field("CalTXPower24dBmOffset", U8),
    Field("TXPowerOffsetForHSDPABackoff", U8),
    Field("TXPwrOffset4HSDPABackoffAtMax", I16),
    Field("UnusedPadding6", U16),
    Field("UnusedPadding7", U16),
});
inline constexpr StructDecl kRfBandParamsVer7{"RfBandParamsVer7", kRfBandParamsVer7Fields};

// The band count of both sections: depCalibMeas and indCalibMeas each embed three band structs.
inline constexpr int kVer7Bands = 3;

// Unlike versions 5 and 6, the maxima come before the boundaries here.
inline constexpr auto kDepCalibMeasVer7Fields = std::to_array<FieldDecl>({
    Array("TxCompTempMax", I8, 8),
    Field("TxCompTempBoundaries", U8),
    Field("RxTxCompResolution", U8),
    Field("coarse", U16),
    Field("afc_cdac1", U16),
    Field("afc_cdac2", U16),
    Member("RfBandParams", kRfBandParamsVer7, kVer7Bands),
});
inline constexpr StructDecl kDepCalibMeasVer7{"DepCalibMeasVer7", kDepCalibMeasVer7Fields};

// The version 6 head comes first; by the asserts below it is 256 bytes long, since TX_AGC_Val
// starts there.
inline constexpr auto kIndRfBandParamsVer7Fields =
    Concat(kIndRfBandParamsHead, std::to_array<FieldDecl>({
                                     Array("TX_AGC_Val", U16, 20),
                                     Array("IQ_RF_Gain_A", U8, 20),
                                     Array("IQ_RF_Gain_B", U8, 20),
                                     Array("IQ_BB_Gain", U8, 20),
                                     Array("DGS", U16, 20),
                                     Array("IqLOFT_Freq", U16, 5),
                                     Field("UnusedPadding3", U16),
                                     Array("IqLOFT_Pwr", U8, 8),
                                 }));
inline constexpr StructDecl kIndRfBandParamsVer7{"IndRfBandParamsVer7", kIndRfBandParamsVer7Fields};

// Fields follow one another with no implicit gaps. The explicit padding puts RxPgcRefVal (I32) at
// offset 8, and the four RF_Ctrl bytes end at 32, where the band array starts.
inline constexpr auto kIndCalibMeasVer7Fields = std::to_array<FieldDecl>({
    Field("NumIQ_freq", U8),
    Field("NumIQ_pwr", U8),
    Field("RxPgcSegSize", U8),
    Field("UnusedPadding1", U8),
    Field("UnusedPadding2", U16),
    Field("RxPgcSegMinVal", I16),
    Field("RxPgcRefVal", I32),
    Field("LnaMode", U16),
    Field("PAVoltMode", U16),
    Field("PAGainMode", U16),
    Field("AntennaMode", U16),
    Field("AntGSM", U16),
    Field("AntWCDMALow", U16),
    Field("AntWCDMAMid", U16),
    Field("AntWCDMAHigh", U16),
    Run("RF_Ctrl_%d", U8, 4),
    Member("RfBandParams", kIndRfBandParamsVer7, kVer7Bands),
    Field("TxIQswap", I8),
    Field("RxIQswap", I8),
    Field("NumOfLnaSegments", U16),
    Field("TxIQDACGain", U8),
    Field("TxIQCommonModeVoltage", U8),
    Field("RxADCGain", U8),
    Field("BoardOptFlags", U8),
    Field("BoardRev", I32),
});
inline constexpr StructDecl kIndCalibMeasVer7{"IndCalibMeasVer7", kIndCalibMeasVer7Fields};

inline constexpr auto kCalibMeasVer7Fields = std::to_array<FieldDecl>({
    Member("hdr", kCalibHeader),
    Member("depCalibMeas", kDepCalibMeasVer7),
    Member("indCalibMeas", kIndCalibMeasVer7),
});
inline constexpr StructDecl kCalibMeasVer7{"CalibMeasVer7", kCalibMeasVer7Fields};

// Each figure follows from summing the tables. For example, lnaGains sits at 36 because the 9x2
// U16 AntennaPwrIndex before it takes 36 bytes.
static_assert(Measure(kRfBandParamsVer7).bytes == 792);
static_assert(Measure(kRfBandParamsVer7).elements == 591);
static_assert(OffsetOf(kRfBandParamsVer7, "lnaGains") == 36);
static_assert(OffsetOf(kRfBandParamsVer7, "RxPgcCompLna") == 180);
static_assert(OffsetOf(kRfBandParamsVer7, "Ioffset") == 248);
static_assert(OffsetOf(kRfBandParamsVer7, "uplinkChFreq") == 404);
static_assert(OffsetOf(kRfBandParamsVer7, "TxVgaFreqPwrComp") == 460);
static_assert(OffsetOf(kRfBandParamsVer7, "FilterCap") == 780);
// 2392 is the 16-byte section head (8 maxima, two U8, three U16) plus 3 x 792 band bytes; the head
// holds 13 of the elements.
static_assert(Measure(kDepCalibMeasVer7).bytes == 2392);
static_assert(Measure(kDepCalibMeasVer7).elements == 13 + 3 * 591);
// Section offsets are written as the offset in the whole record minus the section start. The
// header is 16 bytes, so depCalibMeas starts at 16 and its band array sits at record offset 32.
static_assert(OffsetOf(kDepCalibMeasVer7, "RfBandParams") == 32 - 16);
static_assert(Measure(kIndRfBandParamsVer7).bytes == 416);
static_assert(Measure(kIndRfBandParamsVer7).elements == 360);
static_assert(OffsetOf(kIndRfBandParamsVer7, "TX_AGC_Val") == 256);
static_assert(OffsetOf(kIndRfBandParamsVer7, "IqLOFT_Pwr") == 408);
// 1292 = 32 head bytes + 3 x 416 band bytes + 12 tail bytes.
static_assert(Measure(kIndCalibMeasVer7).bytes == 1292);
static_assert(Measure(kIndCalibMeasVer7).elements == 19 + 3 * 360 + 8);
static_assert(OffsetOf(kIndCalibMeasVer7, "RfBandParams") == 2440 - 2408);
static_assert(OffsetOf(kIndCalibMeasVer7, "BoardRev") == 3696 - 2408);
static_assert(OffsetOf(kCalibMeasVer7, "indCalibMeas") == 2408);
static_assert(Measure(kCalibMeasVer7).bytes == 3700);
static_assert(Measure(kCalibMeasVer7).elements == 2905);
// The width counts agree with the totals: 2114 + 789 + 2 = 2905 elements and 2114 + 2 x 789 + 4 x
// 2 = 3700 bytes.
static_assert(Measure(kCalibMeasVer7).ones == 2114 && Measure(kCalibMeasVer7).twos == 789 &&
              Measure(kCalibMeasVer7).fours == 2);
static_assert(Measure(kCalibMeasVer7).aligned);

} // namespace rfcal::layout
