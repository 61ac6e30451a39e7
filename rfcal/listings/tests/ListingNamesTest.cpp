/*
 * Checks the exact display text and width of chosen rows in every listing, along with the start of
 * a version-2 dump and that names are unique within each listing. The old flat layouts pad names
 * with blanks to 23, 29 or 48 characters, while version-3 band names stop one short at 47. The
 * dotted layouts from version 5 on show names unpadded.
 */
#include "RecordingHost.h"

#include "rfcal/CalibRecords.h"
#include "rfcal/ListingFrame.h"
#include "rfcal/ListingLayout.h"
#include "rfcal/RfVersion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rfcal {
namespace {

// A width no larger than the name adds no blanks, as in NamePolicy, so the subtraction never
// wraps.
std::string Padded(const std::string &name, std::size_t width) {
    return name + std::string(width > name.size() ? width - name.size() : 0, ' ');
}

struct NameCase {
    int code;
    std::size_t row;
    std::string name; // exact display text, blanks included
    int width;
};

class RfcalListingNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RfcalListingNames, RowShowsItsNameAndWidth) {
    const NameCase &c = GetParam();
    const ListingLayout &listing = ListingLayoutFor(c.code);
    // The record is sized from the listing's own view, so each code gets exactly the bytes its
    // layout reads.
    std::vector<std::uint8_t> record(listing.View().RecordSize(), 0);
    testing::RecordingHost host;
    RunListing(listing, record, host);
    ASSERT_LT(c.row, host.entries.size());
    EXPECT_EQ(host.entries[c.row].name, c.name);
    EXPECT_EQ(host.entries[c.row].width, c.width);
}

// The spelled-out blank counts reach the policy widths: "AfcDac25c" has 9 characters plus 14
// blanks, making 23; "CalibFileVerMaj" has 15 plus 33, making 48; the version-3 band name has 32
// plus 15, making 47.
INSTANTIATE_TEST_SUITE_P(
    PaddedLayouts, RfcalListingNames,
    ::testing::Values(NameCase{kRfVer1, 2, "AfcDac25c" + std::string(14, ' '), 2},
                      NameCase{kRfVer1, 100, "TxIQCommonModeVoltage  ", 1},
                      NameCase{kRfVer1, 103, Padded("BoardRev", 23), 4},
                      NameCase{kRfVer2, 0, Padded("CalibFileVerMaj", 29), 1},
                      NameCase{kRfVer2, 64, Padded("TxVgaTempCompM30m11Flow", 29), 1},
                      NameCase{kRfVer2, 217, Padded("UnusedPaddingA", 29), 1},
                      NameCase{kRfVer2, 247, Padded("BoardRev", 29), 4},
                      NameCase{kRfVer3, 0, "CalibFileVerMaj" + std::string(33, ' '), 1},
                      NameCase{kRfVer3, 16, "RfBandParams[0].RxPgcSeg1MeasVal" + std::string(15, ' '), 2},
                      NameCase{kRfVer3, 855, Padded("RfBandParams[3].QoffsetFhigh", 47), 1},
                      NameCase{kRfVer3, 856, Padded("RampUp1", 48), 2},
                      NameCase{kRfVer3, 873, Padded("BoardRev", 48), 4}));

// Names from version 5 on carry their "hdr.", "depCalibMeas." or "indCalibMeas." prefix and get no
// blanks.
INSTANTIATE_TEST_SUITE_P(
    DottedLayouts, RfcalListingNames,
    ::testing::Values(NameCase{kRfVer5, 0, "hdr.CalibFileVerMaj", 1}, NameCase{kRfVer5, 11, "hdr.size", 2},
                      NameCase{kRfVer5, 13, "depCalibMeas.TxCompTempMax[0]", 1},
                      NameCase{kRfVer5, 110, "depCalibMeas.RfBandParams[0].TxVgaTempPwrComp[0][0]", 1},
                      NameCase{kRfVer5, 878, "indCalibMeas.NVRAMBandIndex[0]", 1},
                      NameCase{kRfVer5, 907, "indCalibMeas.BoardRev", 4},
                      NameCase{kRfVer6, 2, "hdr.AfcDac25c", 2},
                      NameCase{kRfVer6, 352, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[15][15]", 1},
                      NameCase{kRfVer6, 353, "depCalibMeas.RfBandParams[0].CompBetaCD", 2},
                      NameCase{kRfVer6, 1104, "indCalibMeas.RfBandParams[0].LnaHigh", 1},
                      NameCase{kRfVer6, 1848, "indCalibMeas.RampUp[0]", 2},
                      NameCase{kRfVer6, 1867, "indCalibMeas.BoardRev", 4},
                      NameCase{kRfVer6Dep, 23, "depCalibMeas.RfBandParams[0].RxPgcLnaSegNum[0]", 1},
                      NameCase{kRfVer6Dep, 371, "depCalibMeas.RfBandParams[1].RxPgcLnaSegNum[0]", 1},
                      NameCase{kRfVer6Dep, 1066, "depCalibMeas.RfBandParams[2].TXPwrOffset4HSDPABackoffAtMax",
                               1},
                      NameCase{kRfVer6Ind, 12, "indCalibMeas.RxPgcSegSize", 1},
                      NameCase{kRfVer6Ind, 49, "indCalibMeas.RfBandParams[0].LnaHigh", 1},
                      NameCase{kRfVer6Ind, 71, "indCalibMeas.RfBandParams[0].TxVgaTempPwrComp[0][0]", 1},
                      NameCase{kRfVer6Ind, 183, "indCalibMeas.RfBandParams[0].TxVgaTempFreqComp[0][0]", 1},
                      NameCase{kRfVer6Ind, 812, "indCalibMeas.BoardRev", 4},
                      NameCase{kRfVer7, 25, "depCalibMeas.RfBandParams[0].AntennaPwrIndex[0][0]", 2},
                      NameCase{kRfVer7, 616, "depCalibMeas.RfBandParams[1].AntennaPwrIndex[0][0]", 2},
                      NameCase{kRfVer7, 1798, "indCalibMeas.NumIQ_freq", 1},
                      NameCase{kRfVer7, 1817, "indCalibMeas.RfBandParams[0].LnaHigh", 1},
                      NameCase{kRfVer7, 2900, "indCalibMeas.TxIQDACGain", 1},
                      NameCase{kRfVer7, 2904, "indCalibMeas.BoardRev", 4}));

// Setting byte 0 to 2 makes the first dump line's value 2, while the next field stays 0; only the
// opening of the dump is compared.
TEST(RfcalListingNames, ConvertedVersion2RecordDumpsItsFirstLines) {
    CalibMeasVer2 record;
    record.bytes[0] = 2;
    testing::RecordingHost host;
    RunListing(ListingLayoutFor(kRfVer2), record.bytes, host);
    const std::string expected = "sNewCalibMeasVer2 values=\r\n  " + Padded("CalibFileVerMaj", 29) +
                                 "\t2\r\n  " + Padded("CalibFileVerMin", 29) + "\t0\r\n";
    EXPECT_EQ(host.dump.substr(0, expected.size()), expected);
}

// Compares the display names as shown, blanks included, for every code from kRfVer1 to kRfVer7.
TEST(RfcalListingNames, NoTwoEntriesShareAName) {
    for (int code = kRfVer1; code <= kRfVer7; ++code) {
        const ListingLayout &listing = ListingLayoutFor(code);
        std::set<std::string> seen;
        for (std::size_t row = 0; row < listing.View().Elements().size(); ++row) {
            EXPECT_TRUE(seen.insert(listing.DisplayName(row)).second) << code << ": " << listing.DisplayName(row);
        }
    }
}

} // namespace
} // namespace rfcal
