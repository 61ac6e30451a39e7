/*
 * Converts a version 5 calibration record into a version 6 record by copying fields by name
 * between two layout views. The header version and size are set first, then same-named header and
 * dependent fields are copied, then each band slot is rebuilt by BandWriter, and finally the
 * independent fields are copied. Numbered scalars such as RampUp1 become 0-based array entries,
 * and the uplink channels are reordered with downlink channels computed from them.
 * FieldWriter::Copy throws on an unknown name or on a width mismatch. Target fields that are
 * neither set nor copied keep whatever bytes the target already held.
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

// Version 6.0 is stamped into hdr.CalibFileVerMaj and hdr.CalibFileVerMin.
constexpr int kVer6Major = 6;
constexpr int kVer6Minor = 0;
// Number of RfBandParams slots converted; it also indexes kDownlinkOffsets, so it must not exceed
// that array's size.
constexpr int kBands = 3;
// Stored as the segment count for both RxPgcLnaSegNum entries.
constexpr int kLnaSegments = 7;
constexpr int kUplinkChannels = 5;
// Version 6 uplink entry k takes version 5 entry kUplinkOrder[k].
constexpr std::array<int, kUplinkChannels> kUplinkOrder{2, 0, 1, 3, 4};
// Distance between uplink and downlink channel numbers per band slot.
constexpr std::array<std::uint32_t, kBands> kDownlinkOffsets{225, 400, 950};

// Header fields whose names are identical in both versions, copied one to one.
constexpr std::array<std::string_view, 8> kSameNamedHeader{
    "AfcDac25c",        "p1ppmDacOff",       "n1ppmDacOff",       "AfcTempCompM30m11",
    "AfcTempCompM10p9", "AfcTempCompP10p39", "AfcTempCompP40p59", "AfcTempCompP60p80"};
// Per-band temperature entries that have the same names in both versions. They are read from the
// version 5 dependent band slot and written to the version 6 independent one.
constexpr std::array<std::string_view, 5> kRxTempComp{"RxPgcTempCompM30m11", "RxPgcTempCompM10p9",
                                                      "RxPgcTempCompP10p39", "RxPgcTempCompP40p59",
                                                      "RxPgcTempCompP60p80"};
// Independent-section fields copied under the same name.
constexpr std::array<std::string_view, 13> kSameNamedInd{
    "RxPgcSegSize", "RxPgcSegMinVal", "RxPgcRefVal", "TxVgaSegSize", "TxVgaSegMinVal",
    "TxIQswap",     "RxIQswap",       "LnaSwDelay",  "TxIQDACGain",  "TxIQCommonModeVoltage",
    "RxADCGain",    "BoardOptFlags",  "BoardRev"};

// Builds an indexed name, for example Index1("RampUp", 2) gives "RampUp[2]" and
// Index2("TxVgaFreqPwrComp", 1, 3) gives "TxVgaFreqPwrComp[1][3]".
std::string Index1(std::string_view name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }
std::string Index2(std::string_view name, int i, int j) { return Index1(Index1(name, i), j); }

// Writes one band slot. from_ is the version 5 dependent band prefix used for every read. dep_ is
// the same text, because the dependent band path is unchanged between versions. ind_ is the
// version 6 independent band prefix, whose values still come from the version 5 dependent slot.
class BandWriter {
public:
    BandWriter(FieldWriter &v6, const FieldReader &v5, int band)
        : v6_(v6), v5_(v5), band_(band), from_("depCalibMeas.RfBandParams[" + std::to_string(band) + "]."),
          dep_(from_), ind_("indCalibMeas.RfBandParams[" + std::to_string(band) + "].") {}

    // The three steps write disjoint target fields. WriteChannels reads the version 5 uplink
    // values directly, so the order does not change the result.
    void Write() {
        WriteDependent();
        WriteChannels();
        WriteIndependent();
    }

private:
    // Only the source name gets the band prefix; callers pass full target names.
    void Copy(const std::string &target, const std::string &source) { v6_.Copy(target, v5_, from_ + source); }

    // Version 5 numbers these scalars from 1, so i = 0 copies RxPgcSeg1MeasVal into
    // RxPgcSegMeasVal[0], up to RxPgcSeg14MeasVal into [13].
    void WriteDependent() {
        v6_.Set(dep_ + "RxPgcLnaSegNum[0]", kLnaSegments);
        v6_.Set(dep_ + "RxPgcLnaSegNum[1]", kLnaSegments);
        for (int i = 0; i < 14; ++i) {
            Copy(dep_ + Index1("RxPgcSegMeasVal", i), "RxPgcSeg" + std::to_string(i + 1) + "MeasVal");
        }
        Copy(dep_ + "RxPgcLnaSwHigh", "RxPgcLnaSwHigh");
        Copy(dep_ + "RxPgcLnaSwLow", "RxPgcLnaSwLow");
        for (std::size_t c = 0; c < blocks::kFreq4.size(); ++c) {
            const std::string freq(blocks::kFreq4[c]);
            // High-LNA values go to row 1 and low-LNA values go to row 0, one column per entry of
            // blocks::kFreq4.
            Copy(dep_ + Index2("RxPgcCompLna", 1, static_cast<int>(c)), "RxPgcCompAtHighLnaAt" + freq);
            Copy(dep_ + Index2("RxPgcCompLna", 0, static_cast<int>(c)), "RxPgcCompAtLowLnaAt" + freq);
        }
        for (int i = 0; i < 16; ++i) {
            Copy(dep_ + Index1("TxVgaSegMeasVal", i), "TxVgaSeg" + std::to_string(i + 1) + "MeasVal");
        }
        Copy(dep_ + "TxPAHighToLow", "TxPAHighToLow");
        Copy(dep_ + "TxPALowToHigh", "TxPALowToHigh");
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 16; ++k) {
                Copy(dep_ + Index2("TxVgaFreqPwrComp", j, k), Index2("TxVgaFreqPwrComp", j, k));
            }
        }
        Copy(dep_ + "CompBetaCD", "CompBetaCD");
        for (std::size_t i = 0; i < blocks::kFreq5.size(); ++i) {
            const std::string freq(blocks::kFreq5[i]);
            Copy(dep_ + Index1("Ioffset", static_cast<int>(i)), "Ioffset" + freq);
            Copy(dep_ + Index1("Qoffset", static_cast<int>(i)), "Qoffset" + freq);
        }
        Copy(dep_ + "CalTXPower24dBmOffset", "CalTXPower24dBmOffset");
    }

    void WriteChannels() {
        // band_ is between 0 and kBands - 1 because ConvertVer5ToVer6 is the only caller.
        const std::uint32_t offset = kDownlinkOffsets[static_cast<std::size_t>(band_)];
        for (int k = 0; k < kUplinkChannels; ++k) {
            const std::string uplinkSource =
                Index1("uplinkChFreq", kUplinkOrder[static_cast<std::size_t>(k)]);
            // Version 6 slot k takes version 5 slot kUplinkOrder[k], so slot 0 takes entry 2.
            Copy(dep_ + Index1("uplinkChFreq", k), uplinkSource);
            // Reads the same source entry that was just copied, so each downlink entry pairs with
            // the uplink entry in the same slot.
            const std::uint32_t uplink = v5_.Raw(from_ + uplinkSource);
            // The sum is masked to 16 bits. For band 1 (offset 400), an uplink of 65300 gives
            // 65700 & 0xFFFF = 164.
            v6_.Set(dep_ + Index1("downlinkChFreq", k),
                    static_cast<std::int32_t>((uplink + offset) & 0xFFFFu));
        }
        // The channel count is fixed at five, whatever the source held.
        v6_.Set(dep_ + "NumOfUplinkFreq", kUplinkChannels);
    }

    void WriteIndependent() {
        // Version 5 keeps NVRAMBandIndex as one array outside the bands; version 6 holds one value
        // inside each band slot.
        v6_.Copy(ind_ + "NVRAMBandIndex", v5_, Index1("indCalibMeas.NVRAMBandIndex", band_));
        for (std::string_view name : kRxTempComp) {
            Copy(ind_ + std::string(name), std::string(name));
        }
        // 1-based TxPaDcSeg1MeasVal..TxPaDcSeg6MeasVal become TxPaDcSegMeasVal[0..5].
        for (int i = 0; i < 6; ++i) {
            Copy(ind_ + Index1("TxPaDcSegMeasVal", i), "TxPaDcSeg" + std::to_string(i + 1) + "MeasVal");
        }
        for (int j = 0; j < 7; ++j) {
            for (int k = 0; k < 4; ++k) {
                Copy(ind_ + Index2("TxVgaTempFreqComp", j, k), Index2("TxVgaTempFreqComp", j, k));
            }
            for (int k = 0; k < 16; ++k) {
                Copy(ind_ + Index2("TxVgaTempPwrComp", j, k), Index2("TxVgaTempPwrComp", j, k));
            }
        }
        Copy(ind_ + "TxVgaMaxDacVal", "TxVgaMaxDacVal");
        Copy(ind_ + "TxVgaMinDacVal", "TxVgaMinDacVal");
    }

    FieldWriter &v6_;
    const FieldReader &v5_;
    int band_;
    std::string from_;
    std::string dep_;
    std::string ind_;
};

} // namespace

// Both byte buffers must be at least their layout's record size, or the reader or writer
// constructor throws before anything is written.
void ConvertVer5ToVer6(const CalibMeasVer5 &source, CalibMeasVer6 &target) {
    const FieldReader v5(LayoutViewFor(kRfVer5), source.bytes);
    FieldWriter v6(LayoutViewFor(kRfVer6), target.bytes);

    v6.Set("hdr.CalibFileVerMaj", kVer6Major);
    v6.Set("hdr.CalibFileVerMin", kVer6Minor);
    // The header size is the full version 6 record size, not the size of any file section.
    v6.Set("hdr.UnUsed", 0);
    v6.Set("hdr.size", static_cast<std::int32_t>(CalibMeasVer6::kSize));
    for (std::string_view name : kSameNamedHeader) {
        v6.Copy("hdr." + std::string(name), v5, "hdr." + std::string(name));
    }

    v6.Copy("depCalibMeas.TxCompTempBoundaries", v5, "depCalibMeas.TxCompTempBoundaries");
    for (int i = 0; i < 8; ++i) {
        v6.Copy(Index1("depCalibMeas.TxCompTempMax", i), v5, Index1("depCalibMeas.TxCompTempMax", i));
    }
    v6.Copy("depCalibMeas.RxTxCompResolution", v5, "depCalibMeas.RxTxCompResolution");

    for (int band = 0; band < kBands; ++band) {
        BandWriter(v6, v5, band).Write();
    }

    for (std::string_view name : kSameNamedInd) {
        v6.Copy("indCalibMeas." + std::string(name), v5, "indCalibMeas." + std::string(name));
    }
    for (int i = 0; i < 5; ++i) {
        // RampUp1..RampUp5 and RampDn1..RampDn5 map to array entries 0..4.
        v6.Copy(Index1("indCalibMeas.RampUp", i), v5, "indCalibMeas.RampUp" + std::to_string(i + 1));
        v6.Copy(Index1("indCalibMeas.RampDn", i), v5, "indCalibMeas.RampDn" + std::to_string(i + 1));
    }
}

} // namespace rfcal
