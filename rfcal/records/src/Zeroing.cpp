/*
 * Clears the frequency or temperature compensation tables in version 5, 6 and 7 records through
 * their whole-record layouts. Frequency tables are always cleared in the dependent section of each
 * of the three bands. Temperature tables cover the header AFC entries plus per-band RX and TX
 * tables, which sit in the dependent section for version 5 and in the independent section for
 * versions 6 and 7. ZeroAll throws on a missing name, and any fields cleared before that stay
 * cleared.
 */
#include "rfcal/Zeroing.h"

#include "rfcal/FieldWriter.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RfVersion.h"

#include <array>
#include <string>
#include <string_view>

namespace rfcal {
namespace {

constexpr int kBands = 3;

constexpr std::array<std::string_view, 5> kAfcTempComp{"hdr.AfcTempCompM30m11", "hdr.AfcTempCompM10p9",
                                                       "hdr.AfcTempCompP10p39", "hdr.AfcTempCompP40p59",
                                                       "hdr.AfcTempCompP60p80"};
constexpr std::array<std::string_view, 5> kRxTempComp{"RxPgcTempCompM30m11", "RxPgcTempCompM10p9",
                                                      "RxPgcTempCompP10p39", "RxPgcTempCompP40p59",
                                                      "RxPgcTempCompP60p80"};
constexpr std::array<std::string_view, 2> kTxTempTables{"TxVgaTempFreqComp", "TxVgaTempPwrComp"};

// Version 5 holds one named scalar per frequency, while later versions use the RxPgcCompLna array.
constexpr std::array<std::string_view, 9> kVer5FreqComp{
    "RxPgcCompAtHighLnaAtFlow",    "RxPgcCompAtHighLnaAtFlowMid", "RxPgcCompAtHighLnaAtFhighMid",
    "RxPgcCompAtHighLnaAtFhigh",   "RxPgcCompAtLowLnaAtFlow",     "RxPgcCompAtLowLnaAtFlowMid",
    "RxPgcCompAtLowLnaAtFhighMid", "RxPgcCompAtLowLnaAtFhigh",    "TxVgaFreqPwrComp"};
constexpr std::array<std::string_view, 2> kLaterFreqComp{"RxPgcCompLna", "TxVgaFreqPwrComp"};

// Band("indCalibMeas", 2) gives "indCalibMeas.RfBandParams[2].".
std::string Band(std::string_view section, int band) {
    return std::string(section) + ".RfBandParams[" + std::to_string(band) + "].";
}

// Clears each listed field in each of the three bands, band by band.
template <std::size_t N>
void ZeroInBands(FieldWriter &writer, std::string_view section,
                 const std::array<std::string_view, N> &fields) {
    for (int band = 0; band < kBands; ++band) {
        for (std::string_view field : fields) {
            writer.ZeroAll(Band(section, band) + std::string(field));
        }
    }
}

template <std::size_t N>
void ZeroFreqComp(int code, std::span<std::uint8_t> record, const std::array<std::string_view, N> &fields) {
    FieldWriter writer(LayoutViewFor(code), record);
    ZeroInBands(writer, "depCalibMeas", fields);
}

void ZeroTempComp(int code, std::span<std::uint8_t> record, std::string_view section) {
    FieldWriter writer(LayoutViewFor(code), record);
    for (std::string_view field : kAfcTempComp) {
        writer.ZeroAll(field);
    }
    ZeroInBands(writer, section, kRxTempComp);
    ZeroInBands(writer, section, kTxTempTables);
}

} // namespace

void ZeroFreqCompVer5(CalibMeasVer5 &record) { ZeroFreqComp(kRfVer5, record.bytes, kVer5FreqComp); }
void ZeroFreqCompVer6(CalibMeasVer6 &record) { ZeroFreqComp(kRfVer6, record.bytes, kLaterFreqComp); }
void ZeroFreqCompVer7(CalibMeasVer7 &record) { ZeroFreqComp(kRfVer7, record.bytes, kLaterFreqComp); }

void ZeroTempCompVer5(CalibMeasVer5 &record) { ZeroTempComp(kRfVer5, record.bytes, "depCalibMeas"); }
void ZeroTempCompVer6(CalibMeasVer6 &record) { ZeroTempComp(kRfVer6, record.bytes, "indCalibMeas"); }
void ZeroTempCompVer7(CalibMeasVer7 &record) { ZeroTempComp(kRfVer7, record.bytes, "indCalibMeas"); }

} // namespace rfcal
