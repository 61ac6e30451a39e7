/*
 * Builds a version 5 record from a version 3 record. Version 5 names carry a section prefix (hdr.,
 * depCalibMeas., indCalibMeas.), so each copy pairs a prefixed target with a version 3 name. The
 * header gets version 5.0, the AFC values, a zero UnUsed and the record size. The dependent
 * section gets fixed temperature bounds and, through BandWriter, bands 0..2; the independent
 * section gets same-named scalars. BandWriter also turns version 3's separately named TX VGA
 * values into halved cells of 2-D tables.
 */
#include "rfcal/CompBlocks.h"
#include "rfcal/Conversions.h"
#include "rfcal/FieldReader.h"
#include "rfcal/FieldWriter.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RfVersion.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rfcal {
namespace {

constexpr int kVer5Major = 5;
constexpr int kVer5Minor = 0;
constexpr int kTempBoundaries = 5;
// These are written to TxCompTempMax[0..7] in order; the last three entries repeat 80.
constexpr std::array<int, 8> kTempMaxima{-30, -10, 10, 40, 60, 80, 80, 80};
constexpr int kCompResolution = 0x44;
constexpr int kConvertedBands = 3; // version 3's band 3 is dropped

// Uplink channels of bands 0 and 1: first + step * k; band 2 is not written.
struct UplinkPlan {
    int first;
    int step;
};
// Band 0 gets 9262, 9331, 9400, 9469, 9538 and band 1 gets 4130, 4156, 4182, 4208, 4234.
constexpr std::array<UplinkPlan, 2> kUplinkPlans{{{9262, 69}, {4130, 26}}};
// Only uplinkChFreq[0..4] are set.
constexpr int kUplinkChannels = 5;

// The temperature rows the version 3 name parts go to; row 2 (+10..+39,
// which version 3 lacks) becomes 0, rows 5 and 6 are not written.
constexpr std::array<int, 4> kTempRows{0, 1, 3, 4};
constexpr int kZeroTempRow = 2;

constexpr std::array<std::string_view, 8> kSameNamedHeader{
    "AfcDac25c",        "p1ppmDacOff",       "n1ppmDacOff",       "AfcTempCompM30m11",
    "AfcTempCompM10p9", "AfcTempCompP10p39", "AfcTempCompP40p59", "AfcTempCompP60p80"};

constexpr std::array<std::string_view, 16> kSameNamedBandHead{"RxPgcTempCompM30m11",
                                                              "RxPgcTempCompM10p9",
                                                              "RxPgcTempCompP10p39",
                                                              "RxPgcTempCompP40p59",
                                                              "RxPgcTempCompP60p80",
                                                              "RxPgcCompAtHighLnaAtFlow",
                                                              "RxPgcCompAtHighLnaAtFlowMid",
                                                              "RxPgcCompAtHighLnaAtFhighMid",
                                                              "RxPgcCompAtHighLnaAtFhigh",
                                                              "RxPgcCompAtLowLnaAtFlow",
                                                              "RxPgcCompAtLowLnaAtFlowMid",
                                                              "RxPgcCompAtLowLnaAtFhighMid",
                                                              "RxPgcCompAtLowLnaAtFhigh",
                                                              "RxPgcLnaSwHigh",
                                                              "RxPgcLnaSwLow",
                                                              "TxPAHighToLow"};
constexpr std::array<std::string_view, 13> kSameNamedBandTail{
    "TxPALowToHigh",   "TxVgaMaxDacVal", "TxVgaMinDacVal", "IoffsetFlow",    "QoffsetFlow",
    "IoffsetFlowMid",  "QoffsetFlowMid", "IoffsetFcenter", "QoffsetFcenter", "IoffsetFhighMid",
    "QoffsetFhighMid", "IoffsetFhigh",   "QoffsetFhigh"};

constexpr std::array<std::string_view, 20> kSameNamedInd{
    "RxPgcSegSize", "RxPgcSegMinVal", "RxPgcRefVal", "TxVgaSegSize", "TxVgaSegMinVal", "RampUp1", "RampUp2",
    "RampUp3",      "RampUp4",        "RampUp5",     "RampDn1",      "RampDn2",        "RampDn3", "RampDn4",
    "RampDn5",      "TxIQswap",       "RxIQswap",    "LnaSwDelay",   "TxIQDACGain",    "BoardRev"};
constexpr std::array<std::string_view, 3> kSameNamedIndFlags{"TxIQCommonModeVoltage", "RxADCGain",
                                                             "BoardOptFlags"};

// Index2("TxVgaTempFreqComp", 3, 1) gives "TxVgaTempFreqComp[3][1]".
std::string Index2(std::string_view name, int row, int column) {
    return std::string(name) + "[" + std::to_string(row) + "][" + std::to_string(column) + "]";
}

// Converts one band. It keeps references to the writer and the reader, so it must not outlive
// them; below it is built and used within one statement.
class BandWriter {
public:
    // For band 1, to_ is "depCalibMeas.RfBandParams[1]." and from_ is "RfBandParams[1].", the two
    // prefixes that every name of this band gets.
    BandWriter(FieldWriter &v5, const FieldReader &v3, int band)
        : v5_(v5), v3_(v3), band_(band), to_("depCalibMeas.RfBandParams[" + std::to_string(band) + "]."),
          from_("RfBandParams[" + std::to_string(band) + "].") {}

    void Write() {
        CopyRuns();
        for (std::string_view name : kSameNamedBandHead) {
            v5_.Copy(to_ + std::string(name), v3_, from_ + std::string(name));
        }
        for (std::string_view name : kSameNamedBandTail) {
            v5_.Copy(to_ + std::string(name), v3_, from_ + std::string(name));
        }
        WriteUplink();
        WriteTables();
        // Version 3 has no source for these two fields, so they start at 0.
        v5_.Set(to_ + "CompBetaCD", 0);
        v5_.Set(to_ + "CalTXPower24dBmOffset", 0);
    }

private:
    void CopyRuns() {
        for (int n = 1; n <= 14; ++n) {
            CopyNumbered("RxPgcSeg", n, "MeasVal");
        }
        for (int n = 1; n <= 16; ++n) {
            CopyNumbered("TxVgaSeg", n, "MeasVal");
        }
        for (int n = 1; n <= 6; ++n) {
            CopyNumbered("TxPaDcSeg", n, "MeasVal");
        }
    }

    // For example, ("TxVgaSeg", 4, "MeasVal") copies RfBandParams[n].TxVgaSeg4MeasVal to
    // depCalibMeas.RfBandParams[n].TxVgaSeg4MeasVal.
    void CopyNumbered(std::string_view prefix, int n, std::string_view suffix) {
        const std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
        v5_.Copy(to_ + name, v3_, from_ + name);
    }

    void WriteUplink() {
        // Bands from kUplinkPlans.size() (2) onward, here only band 2, get no uplink channels.
        if (band_ >= static_cast<int>(kUplinkPlans.size())) {
            return;
        }
        const UplinkPlan &plan = kUplinkPlans[static_cast<std::size_t>(band_)];
        for (int k = 0; k < kUplinkChannels; ++k) {
            v5_.Set(to_ + "uplinkChFreq[" + std::to_string(k) + "]", plan.first + plan.step * k);
        }
    }

    void SetHalf(const std::string &target, const std::string &source) {
        // The low byte of the raw version 3 value is read as a signed 8-bit number (0xF0 as -16,
        // for example), and HalfOf of it is stored.
        const auto value = static_cast<std::int8_t>(v3_.Raw(from_ + source));
        v5_.Set(to_ + target, HalfOf(value));
    }

    void WriteTables() {
        for (std::size_t t = 0; t < kTempRows.size(); ++t) {
            // kTempRows and kTemp4 run in parallel: the t-th version 3 temperature name fills row
            // kTempRows[t], so t = 2 fills row 3.
            const int row = kTempRows[t];
            const std::string temp(blocks::kTemp4[t]);
            for (std::size_t f = 0; f < blocks::kFreq4.size(); ++f) {
                // Column f takes version 3's TxVgaTempComp<temp><freq> for the f-th kFreq4 entry,
                // halved.
                SetHalf(Index2("TxVgaTempFreqComp", row, static_cast<int>(f)),
                        "TxVgaTempComp" + temp + std::string(blocks::kFreq4[f]));
            }
            for (int k = 0; k < blocks::kSteps; ++k) {
                // Column k takes step k + 1, because version 3 numbers its steps from 1.
                SetHalf(Index2("TxVgaTempPwrComp", row, k),
                        "TxVgaTempComp" + temp + "_" + std::to_string(k + 1));
            }
        }
        // Row 2 has no version 3 source and is set to 0 in both tables.
        for (std::size_t f = 0; f < blocks::kFreq4.size(); ++f) {
            v5_.Set(to_ + Index2("TxVgaTempFreqComp", kZeroTempRow, static_cast<int>(f)), 0);
        }
        for (int k = 0; k < blocks::kSteps; ++k) {
            v5_.Set(to_ + Index2("TxVgaTempPwrComp", kZeroTempRow, k), 0);
        }
        for (std::size_t f = 0; f < blocks::kFreq4.size(); ++f) {
            for (int k = 0; k < blocks::kSteps; ++k) {
                // TxVgaFreqPwrComp[f][k] takes the halved TxVgaCompAt<freq><k + 1>, with f in
                // kFreq4 order.
                SetHalf(Index2("TxVgaFreqPwrComp", static_cast<int>(f), k),
                        "TxVgaCompAt" + std::string(blocks::kFreq4[f]) + std::to_string(k + 1));
            }
        }
    }

    FieldWriter &v5_;
    const FieldReader &v3_;
    int band_;
    std::string to_;
    std::string from_;
};

} // namespace

void ConvertVer3ToVer5(const CalibMeasVer3 &source, CalibMeasVer5 &target) {
    const FieldReader v3(LayoutViewFor(kRfVer3), source.bytes);
    FieldWriter v5(LayoutViewFor(kRfVer5), target.bytes);

    v5.Set("hdr.CalibFileVerMaj", kVer5Major);
    v5.Set("hdr.CalibFileVerMin", kVer5Minor);
    for (std::string_view name : kSameNamedHeader) {
        v5.Copy("hdr." + std::string(name), v3, name);
    }
    v5.Set("hdr.UnUsed", 0);
    // The header records the size of the version 5 record, CalibMeasVer5::kSize.
    v5.Set("hdr.size", static_cast<std::int32_t>(CalibMeasVer5::kSize));

    // Version 3 has no such fields, so every converted record gets the same boundary count, maxima
    // and resolution.
    v5.Set("depCalibMeas.TxCompTempBoundaries", kTempBoundaries);
    for (std::size_t i = 0; i < kTempMaxima.size(); ++i) {
        v5.Set("depCalibMeas.TxCompTempMax[" + std::to_string(i) + "]", kTempMaxima[i]);
    }
    v5.Set("depCalibMeas.RxTxCompResolution", kCompResolution);

    for (int band = 0; band < kConvertedBands; ++band) {
        BandWriter(v5, v3, band).Write();
    }

    // The independent fields take only the section prefix; their version 3 names have none.
    for (std::string_view name : kSameNamedInd) {
        v5.Copy("indCalibMeas." + std::string(name), v3, name);
    }
    for (std::string_view name : kSameNamedIndFlags) {
        v5.Copy("indCalibMeas." + std::string(name), v3, name);
    }
}

} // namespace rfcal
