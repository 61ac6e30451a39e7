/*
 * Describes version 6, which keeps version 5's header and two-section split. The dependent
 * section's three band records grow to 412 bytes, with a 16 × 16 frequency-power table and longer
 * channel lists. The TX VGA temperature tables and RX temperature bytes move into three 260-byte
 * band records inside the independent section. The file also declares the two files that each hold
 * the header with one section. Compile-time checks fix sizes, element and width counts and offsets
 * for the record and both files.
 */
#pragma once
#include "rfcal/LayoutDecl.h"
#include "rfcal/LayoutHeader.h"

#include <array>

namespace rfcal::layout {
using namespace types;

// UnusedPaddingF puts the RX segments at 4 and the LNA table at 40, and the channel lists run
// 88..131. Two padding rows after NumOfUplinkFreq fill 133..135, so TxVgaFreqPwrComp starts at 136
// and CompBetaCD lands on the even offset 392.
inline constexpr auto kRfBandParamsVer6Fields = std::to_array<FieldDecl>({
    Array("RxPgcLnaSegNum", U8, 2),
    Field("UnusedPaddingF", I16),
    Array("RxPgcSegMeasVal", I16, 16),
    Field("RxPgcLnaSwHigh", I16),
    Field("RxPgcLnaSwLow", I16),
    Array("RxPgcCompLna", I8, 2, 4), // row 0 low LNA, row 1 high LNA
    Array("TxVgaSegMeasVal", I16, 18),
    Field("TxPAHighToLow", I16),
    Field("TxPALowToHigh", I16),
    Array("uplinkChFreq", U16, 17),
    Array("downlinkChFreq", U16, 5),
    Field("NumOfUplinkFreq", U8),
    Field("UnusedPaddingG", I8),
    Field("UnusedPaddingH", I16),
    Array("TxVgaFreqPwrComp", I8, 16, 16),
    Field("CompBetaCD", U16),
    Field("TXPwrOffset4HSDPABackoffAtMid", U16),
    Array("Ioffset", I8, 5),
    Array("Qoffset", I8, 5),
    Array("IQFreqIdx", U8, 4),
    Field("CalTXPower24dBmOffset", U8),
    Field("TXPwrOffset4HSDPABackoffAtMax", U8),
});
inline constexpr StructDecl kRfBandParamsVer6{"RfBandParamsVer6", kRfBandParamsVer6Fields};

inline constexpr int kVer6Bands = 3;

// Twelve bytes precede the bands, as in version 5, then 3 × 412 = 1236 bytes of bands, giving
// 1248. With the 16-byte header in front, the independent section starts at 1264.
inline constexpr auto kDepCalibMeasVer6Fields = std::to_array<FieldDecl>({
    Field("TxCompTempBoundaries", U8),
    Array("TxCompTempMax", I8, 8),
    Field("RxTxCompResolution", U8),
    Field("UnusedPaddingE", U16),
    Member("RfBandParams", kRfBandParamsVer6, kVer6Bands),
});
inline constexpr StructDecl kDepCalibMeasVer6{"DepCalibMeasVer6", kDepCalibMeasVer6Fields};

// The first 256 bytes of a band-independent band record; version 7 starts
// its band record the same way.
inline constexpr auto kIndRfBandParamsHead = std::to_array<FieldDecl>({
    Field("LnaHigh", U8),
    Field("LnaLow", U8),
    Field("PAVoltOn", U16),
    Field("PAVoltOff", U16),
    Field("PAGainOn", U16),
    Field("PAGainOff", U16),
    Field("RF_Ctrl_A", U8),
    Field("RF_Ctrl_B", U8),
    Field("NVRAMBandIndex", U8),
    Field("RxPgcTempCompM30m11", I8),
    Field("RxPgcTempCompM10p9", I8),
    Field("RxPgcTempCompP10p39", I8),
    Field("RxPgcTempCompP40p59", I8),
    Field("RxPgcTempCompP60p80", I8),
    Array("TxVgaVoltPwrComp", I8, 2),
    Array("TxPaDcSegMeasVal", I16, 6),
    Array("TxVgaTempPwrComp", I8, 7, 16),
    Array("TxVgaTempFreqComp", I8, 7, 16),
});

// The shared 256-byte head is followed by the two DAC limits, 260 bytes in all. Thirteen control
// bytes, five temperature bytes, two volt bytes and 12 DC-segment bytes put the 7 × 16
// temperature-power table at 32.
inline constexpr auto kIndRfBandParamsVer6Fields =
    Concat(kIndRfBandParamsHead, std::to_array<FieldDecl>({
                                     Field("TxVgaMaxDacVal", U16),
                                     Field("TxVgaMinDacVal", U16),
                                 }));
inline constexpr StructDecl kIndRfBandParamsVer6{"IndRfBandParamsVer6", kIndRfBandParamsVer6Fields};

// The eight U16 mode and antenna rows end at 28. The run starting at 0 names the 16 init words
// Init3G_0..Init3G_15, at 28..91. Two config registers and RF_Ctrl_1..RF_Ctrl_4 then reach 104,
// where the three band records begin.
inline constexpr auto kIndCalibMeasVer6Fields = std::to_array<FieldDecl>({
    Field("RxPgcSegSize", U8),
    Field("UnusedPaddingA", I8),
    Field("RxPgcSegMinVal", I16),
    Field("RxPgcRefVal", I32),
    Field("NumInitWords", U8),
    Field("TxVgaSegSize", U8),
    Field("TxVgaSegMinVal", I16),
    Field("LnaMode", U16),
    Field("PAVoltMode", U16),
    Field("PAGainMode", U16),
    Field("AntennaMode", U16),
    Field("AntGSM", U16),
    Field("AntWCDMALow", U16),
    Field("AntWCDMAMid", U16),
    Field("AntWCDMAHigh", U16),
    Run("Init3G_%d", I32, 16, 0),
    Field("RxConfigReg", I32),
    Field("TxConfigReg", I32),
    Run("RF_Ctrl_%d", U8, 4),
    Member("RfBandParams", kIndRfBandParamsVer6, kVer6Bands),
    Array("RampUp", U16, 5),
    Array("RampDn", U16, 5),
    Field("TxIQswap", I8),
    Field("RxIQswap", I8),
    Field("LnaSwDelay", U16),
    Field("tempCoeff", I16),
    Field("UnusedPaddingD", I16),
    Field("TxIQDACGain", U8),
    Field("TxIQCommonModeVoltage", U8),
    Field("RxADCGain", U8),
    Field("BoardOptFlags", U8),
    Field("BoardRev", I32),
});
inline constexpr StructDecl kIndCalibMeasVer6{"IndCalibMeasVer6", kIndCalibMeasVer6Fields};

inline constexpr auto kCalibMeasVer6Fields = std::to_array<FieldDecl>({
    Member("hdr", kCalibHeader),
    Member("depCalibMeas", kDepCalibMeasVer6),
    Member("indCalibMeas", kIndCalibMeasVer6),
});
inline constexpr StructDecl kCalibMeasVer6{"CalibMeasVer6", kCalibMeasVer6Fields};

// The two section files: the header followed by one section.
inline constexpr auto kVer6DepFileFields = std::to_array<FieldDecl>({
    Member("hdr", kCalibHeader),
    Member("depCalibMeas", kDepCalibMeasVer6),
});
inline constexpr StructDecl kVer6DepFile{"Ver6DepFile", kVer6DepFileFields};
// The independent file places the section at 16 instead of 1264. Both offsets are multiples of 4,
// so its 4-byte fields stay aligned in either placement.
inline constexpr auto kVer6IndFileFields = std::to_array<FieldDecl>({
    Member("hdr", kCalibHeader),
    Member("indCalibMeas", kIndCalibMeasVer6),
});
inline constexpr StructDecl kVer6IndFile{"Ver6IndFile", kVer6IndFileFields};

static_assert(Measure(kRfBandParamsVer6).bytes == 412);
static_assert(Measure(kRfBandParamsVer6).elements == 348);
static_assert(OffsetOf(kRfBandParamsVer6, "RxPgcCompLna") == 40);
static_assert(OffsetOf(kRfBandParamsVer6, "uplinkChFreq") == 88);
static_assert(OffsetOf(kRfBandParamsVer6, "NumOfUplinkFreq") == 132);
static_assert(OffsetOf(kRfBandParamsVer6, "TxVgaFreqPwrComp") == 136);
static_assert(OffsetOf(kRfBandParamsVer6, "CompBetaCD") == 392);
static_assert(OffsetOf(kRfBandParamsVer6, "IQFreqIdx") == 406);
static_assert(Measure(kDepCalibMeasVer6).bytes == 1248);
static_assert(Measure(kDepCalibMeasVer6).elements == 11 + 3 * 348);
static_assert(Measure(kIndRfBandParamsVer6).bytes == 260);
static_assert(Measure(kIndRfBandParamsVer6).elements == 248);
static_assert(OffsetOf(kIndRfBandParamsVer6, "TxVgaTempPwrComp") == 32);
static_assert(OffsetOf(kIndRfBandParamsVer6, "TxVgaTempFreqComp") == 144);
static_assert(OffsetOf(kIndRfBandParamsVer6, "TxVgaMaxDacVal") == 256);
static_assert(Measure(kIndCalibMeasVer6).bytes == 920);
// 37 rows come before the bands: 7 scalars, 8 U16 rows, 16 init words, 2 registers and 4 control
// bytes. The bands hold 3 × 248 elements, and 20 rows follow them.
static_assert(Measure(kIndCalibMeasVer6).elements == 37 + 3 * 248 + 20);
static_assert(OffsetOf(kIndCalibMeasVer6, "Init3G_%d") == 1292 - 1264);
static_assert(OffsetOf(kIndCalibMeasVer6, "RfBandParams") == 1368 - 1264);
// 104 + 3 × 260 = 884.
static_assert(OffsetOf(kIndCalibMeasVer6, "RampUp") == 2148 - 1264);
static_assert(OffsetOf(kIndCalibMeasVer6, "BoardRev") == 2180 - 1264);
static_assert(OffsetOf(kCalibMeasVer6, "indCalibMeas") == 1264);
static_assert(Measure(kCalibMeasVer6).bytes == 2184);
static_assert(Measure(kCalibMeasVer6).elements == 1868);
// 1592 + 2 × 256 + 4 × 20 = 2184.
static_assert(Measure(kCalibMeasVer6).ones == 1592 && Measure(kCalibMeasVer6).twos == 256 &&
              Measure(kCalibMeasVer6).fours == 20);
static_assert(Measure(kCalibMeasVer6).aligned);
// The dependent file has 16 + 1248 bytes and 12 + 11 + 3 × 348 = 1067 elements. It has no 4-byte
// element because neither the header nor the dependent section declares an I32.
static_assert(Measure(kVer6DepFile).bytes == 1264 && Measure(kVer6DepFile).elements == 1067);
static_assert(Measure(kVer6DepFile).ones == 870 && Measure(kVer6DepFile).twos == 197 &&
              Measure(kVer6DepFile).fours == 0);
// The independent file has 16 + 920 = 936 bytes and 12 + 801 = 813 elements, and it holds all 20
// four-byte fields of the record.
static_assert(Measure(kVer6IndFile).bytes == 936 && Measure(kVer6IndFile).elements == 813);
static_assert(Measure(kVer6IndFile).ones == 730 && Measure(kVer6IndFile).twos == 63 &&
              Measure(kVer6IndFile).fours == 20);
static_assert(Measure(kVer6IndFile).aligned);

} // namespace rfcal::layout
