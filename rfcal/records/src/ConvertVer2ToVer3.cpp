/*
 * Builds a version 3 record from a version 2 record. Version 2 holds one set of band values under
 * plain names, while version 3 holds one set per RfBandParams entry. WriteBand copies the single
 * set into each of bands 0..2, so the three converted bands start out equal. The version becomes
 * 3.0, UnusedPaddingA becomes 0, and the head and tail fields are copied under the same names.
 */
#include "rfcal/CompBlocks.h"
#include "rfcal/Conversions.h"
#include "rfcal/FieldReader.h"
#include "rfcal/FieldWriter.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RfVersion.h"

#include <array>
#include <string>
#include <string_view>

namespace rfcal {
namespace {

constexpr int kVer3Major = 3;
constexpr int kVer3Minor = 0;
constexpr int kConvertedBands = 3; // band 3 is left as it was

constexpr std::array<std::string_view, 13> kSameNamedHead{
    "AfcDac25c",         "p1ppmDacOff",       "n1ppmDacOff",       "AfcTempCompM30m11", "AfcTempCompM10p9",
    "AfcTempCompP10p39", "AfcTempCompP40p59", "AfcTempCompP60p80", "RxPgcSegSize",      "RxPgcSegMinVal",
    "RxPgcRefVal",       "TxVgaSegSize",      "TxVgaSegMinVal"};

constexpr std::array<std::string_view, 18> kSameNamedTail{
    "RampUp1",   "RampUp2",       "RampUp3",    "RampUp4",     "RampUp5",
    "RampDn1",   "RampDn2",       "RampDn3",    "RampDn4",     "RampDn5",
    "TxIQswap",  "RxIQswap",      "LnaSwDelay", "TxIQDACGain", "TxIQCommonModeVoltage",
    "RxADCGain", "BoardOptFlags", "BoardRev"};

// These are set to 0 in each converted band instead of being copied.
constexpr std::array<std::string_view, 9> kZeroedInBand{
    "RxPgcCompAtHighLnaAtFlow",    "RxPgcCompAtHighLnaAtFlowMid", "RxPgcCompAtHighLnaAtFhighMid",
    "RxPgcCompAtHighLnaAtFhigh",   "RxPgcCompAtLowLnaAtFlow",     "RxPgcCompAtLowLnaAtFlowMid",
    "RxPgcCompAtLowLnaAtFhighMid", "RxPgcCompAtLowLnaAtFhigh",    "UnusedPaddingB"};

constexpr std::array<std::string_view, 16> kSameNamedBandScalars{
    "RxPgcLnaSwHigh",      "RxPgcLnaSwLow",       "RxPgcTempCompM30m11", "RxPgcTempCompM10p9",
    "RxPgcTempCompP10p39", "RxPgcTempCompP40p59", "RxPgcTempCompP60p80", "TxPAHighToLow",
    "TxPALowToHigh",       "TxVgaMaxDacVal",      "TxVgaMinDacVal",      "IoffsetFlow",
    "QoffsetFlow",         "IoffsetFlowMid",      "QoffsetFlowMid",      "IoffsetFcenter"};
constexpr std::array<std::string_view, 5> kSameNamedBandOffsets{
    "QoffsetFcenter", "IoffsetFhighMid", "QoffsetFhighMid", "IoffsetFhigh", "QoffsetFhigh"};

// Numbered("RxPgcSeg", 3, "MeasVal") gives "RxPgcSeg3MeasVal".
std::string Numbered(std::string_view prefix, int number, std::string_view suffix = {}) {
    return std::string(prefix) + std::to_string(number) + std::string(suffix);
}

// The version 2 field a band's TxVgaTempComp<temp><freq> takes: the same
// name, except that the two upper temperatures of FlowMid come from Fcenter.
std::string Ver2TempFreqSource(std::string_view temp, std::string_view freq) {
    // For example, temp P40p59 with FlowMid reads TxVgaTempCompP40p59Fcenter; every other pair
    // reads its own name.
    const bool fromCentre = freq == "FlowMid" && (temp == "P40p59" || temp == "P60p80");
    return "TxVgaTempComp" + std::string(temp) + std::string(fromCentre ? "Fcenter" : freq);
}

void WriteBand(FieldWriter &v3, const FieldReader &v2, int band) {
    // Band 1 gives the prefix "RfBandParams[1].". Only the target name gets the prefix; the source
    // name stays unprefixed.
    const std::string to = "RfBandParams[" + std::to_string(band) + "].";
    for (int n = 1; n <= 14; ++n) {
        // Segment measurements are copied one for one: RxPgcSeg 1..14, TxVgaSeg 1..16 and
        // TxPaDcSeg 1..6.
        v3.Copy(to + Numbered("RxPgcSeg", n, "MeasVal"), v2, Numbered("RxPgcSeg", n, "MeasVal"));
    }
    for (int n = 1; n <= 16; ++n) {
        v3.Copy(to + Numbered("TxVgaSeg", n, "MeasVal"), v2, Numbered("TxVgaSeg", n, "MeasVal"));
    }
    for (int n = 1; n <= 6; ++n) {
        v3.Copy(to + Numbered("TxPaDcSeg", n, "MeasVal"), v2, Numbered("TxPaDcSeg", n, "MeasVal"));
    }
    for (std::string_view name : kSameNamedBandScalars) {
        v3.Copy(to + std::string(name), v2, name);
    }
    for (std::string_view name : kSameNamedBandOffsets) {
        v3.Copy(to + std::string(name), v2, name);
    }
    for (std::string_view name : kZeroedInBand) {
        v3.Set(to + std::string(name), 0);
    }
    for (std::string_view freq : blocks::kFreq4) {
        for (std::string_view temp : blocks::kTemp4) {
            const std::string name = "TxVgaTempComp" + std::string(temp) + std::string(freq);
            // The target keeps the version 3 name, while the source may be an Fcenter field chosen
            // by Ver2TempFreqSource.
            v3.Copy(to + name, v2, Ver2TempFreqSource(temp, freq));
        }
    }
    // For each step, the kTemp4 fields TxVgaTempComp<temp>_<step> and the cells
    // TxVgaCompAt<freq><step> are copied under the same names.
    for (int step = 1; step <= blocks::kSteps; ++step) {
        for (std::string_view temp : blocks::kTemp4) {
            const std::string name = "TxVgaTempComp" + std::string(temp) + "_" + std::to_string(step);
            v3.Copy(to + name, v2, name);
        }
        for (std::string_view freq : blocks::kFreq4) {
            const std::string name = Numbered("TxVgaCompAt" + std::string(freq), step);
            v3.Copy(to + name, v2, name);
        }
    }
}

} // namespace

void ConvertVer2ToVer3(const CalibMeasVer2 &source, CalibMeasVer3 &target) {
    const FieldReader v2(LayoutViewFor(kRfVer2), source.bytes);
    FieldWriter v3(LayoutViewFor(kRfVer3), target.bytes);

    // The version number is set here, not copied from version 2.
    v3.Set("CalibFileVerMaj", kVer3Major);
    v3.Set("CalibFileVerMin", kVer3Minor);
    // UnusedPaddingA starts at 0 instead of taking version 2's value.
    v3.Set("UnusedPaddingA", 0);
    for (std::string_view name : kSameNamedHead) {
        v3.Copy(name, v2, name);
    }
    for (std::string_view name : kSameNamedTail) {
        v3.Copy(name, v2, name);
    }
    for (int band = 0; band < kConvertedBands; ++band) {
        WriteBand(v3, v2, band);
    }
}

} // namespace rfcal
