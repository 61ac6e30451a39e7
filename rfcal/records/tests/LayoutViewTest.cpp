/*
 * Checks the layout views that LayoutViewFor returns for each record version code and for the two
 * version 6 sections. Parameterized suites compare per-width element counts and file sizes,
 * confirm that elements tile the file in listing order at aligned, rising record offsets, and pin
 * chosen elements by list index to their name, offsets, width and signedness. Find must return a
 * reference into the same Elements() list, and the section test matches the dependent and
 * independent views against the whole version 6 listing. Lookup tests fix which failures throw
 * std::logic_error and which return nullptr.
 */
#include "rfcal/LayoutView.h"
#include "rfcal/RfVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace rfcal {
namespace {

// Expected shape of one view: element count, how many elements are one, two and four bytes wide,
// and the file size in bytes.
struct Totals {
    int code;
    std::size_t elements;
    std::size_t ones;
    std::size_t twos;
    std::size_t fours;
    std::size_t fileBytes;
};

class RfcalLayoutTotals : public ::testing::TestWithParam<Totals> {};

TEST_P(RfcalLayoutTotals, ElementCountsWidthsAndFileSize) {
    const Totals &t = GetParam();
    const LayoutView &view = LayoutViewFor(t.code);
    std::size_t ones = 0, twos = 0, fours = 0;
    // Any width other than 1 or 2 counts as four, so an unexpected width shows up as a wrong fours
    // count.
    for (const Element &e : view.Elements()) {
        (e.width == 1 ? ones : e.width == 2 ? twos : fours) += 1;
    }
    EXPECT_EQ(view.Elements().size(), t.elements);
    EXPECT_EQ(ones, t.ones);
    EXPECT_EQ(twos, t.twos);
    EXPECT_EQ(fours, t.fours);
    // For version 1: 44 + 2 * 58 + 4 * 2 = 168, so the file size equals the sum of widths.
    EXPECT_EQ(view.FileSize(), t.fileBytes);
}

// The file of every view is tiled by its elements in order, each at its
// natural alignment in the record, and listing order is ascending offset.
TEST_P(RfcalLayoutTotals, ElementsTileTheFileInOrder) {
    const LayoutView &view = LayoutViewFor(GetParam().code);
    std::size_t nextFile = 0;
    std::size_t lastRecord = 0;
    bool first = true;
    for (const Element &e : view.Elements()) {
        // ASSERT stops at the first gap or overlap, since every later element would be off by the
        // same amount.
        ASSERT_EQ(e.fileOffset, nextFile) << e.name;
        // Record offsets must be multiples of the width; a four-byte field may sit at 16 but not
        // at 18.
        EXPECT_EQ(e.offset % static_cast<std::size_t>(e.width), 0u) << e.name;
        if (!first) {
            // Record offsets must rise strictly, but gaps are allowed, which the independent
            // section needs when it jumps from the header to 1264.
            EXPECT_GT(e.offset, lastRecord) << e.name;
        }
        first = false;
        lastRecord = e.offset;
        nextFile += static_cast<std::size_t>(e.width);
    }
    // Summed widths must equal FileSize, so no file bytes lie outside an element.
    EXPECT_EQ(nextFile, view.FileSize());
}

// The rows agree across sections: 1067 + 813 - 12 = 1868 elements and 1264 + 936 - 16 = 2184
// bytes, since the independent section repeats the 12 header elements of 16 bytes.
INSTANTIATE_TEST_SUITE_P(
    Versions, RfcalLayoutTotals,
    ::testing::Values(Totals{kRfVer1, 104, 44, 58, 2, 168}, Totals{kRfVer2, 248, 188, 58, 2, 312},
                      Totals{kRfVer3, 874, 688, 184, 2, 1064}, Totals{kRfVer5, 908, 720, 186, 2, 1100},
                      Totals{kRfVer6, 1868, 1592, 256, 20, 2184}, Totals{kRfVer6Dep, 1067, 870, 197, 0, 1264},
                      Totals{kRfVer6Ind, 813, 730, 63, 20, 936}, Totals{kRfVer7, 2905, 2114, 789, 2, 3700}));

// One pinned element: its list index in the view, full dotted name, record and file offsets, width
// and signedness.
struct Anchor {
    int code;
    std::size_t index;
    const char *name;
    std::size_t offset;     // in the record
    std::size_t fileOffset; // in the file
    int width;
    bool isSigned;
};

class RfcalLayoutAnchors : public ::testing::TestWithParam<Anchor> {};

TEST_P(RfcalLayoutAnchors, ListIndexNamesTheFieldAtItsOffset) {
    const Anchor &a = GetParam();
    const LayoutView &view = LayoutViewFor(a.code);
    // ASSERT keeps the indexing below inside the list.
    ASSERT_LT(a.index, view.Elements().size());
    const Element &e = view.Elements()[a.index];
    EXPECT_EQ(e.name, a.name);
    EXPECT_EQ(e.offset, a.offset);
    EXPECT_EQ(e.fileOffset, a.fileOffset);
    EXPECT_EQ(e.width, a.width);
    EXPECT_EQ(e.isSigned, a.isSigned);
    // Find must hand back the very element at that index, so addresses are compared rather than
    // contents.
    EXPECT_EQ(&view.Find(a.name), &e);
}

// Version 1 names are unqualified and each file offset equals its record offset.
INSTANTIATE_TEST_SUITE_P(Ver1, RfcalLayoutAnchors,
                         ::testing::Values(Anchor{kRfVer1, 0, "CalibFileVerMaj", 0, 0, 1, false},
                                           Anchor{kRfVer1, 2, "AfcDac25c", 2, 2, 2, false},
                                           Anchor{kRfVer1, 3, "p1ppmDacOff", 4, 4, 2, true},
                                           Anchor{kRfVer1, 4, "n1ppmDacOff", 6, 6, 2, true},
                                           Anchor{kRfVer1, 12, "RxPgcRefVal", 16, 16, 4, true},
                                           Anchor{kRfVer1, 26, "RxPgcSeg14MeasVal", 46, 46, 2, true},
                                           Anchor{kRfVer1, 34, "RxPgcCompAtFlowMid", 57, 57, 1, true},
                                           Anchor{kRfVer1, 35, "RxPgcCompAtFlow", 58, 58, 1, true},
                                           Anchor{kRfVer1, 69, "TxVgaCompAtFlowMid", 117, 117, 1, true},
                                           Anchor{kRfVer1, 70, "TxVgaCompAtFlow", 118, 118, 1, true},
                                           Anchor{kRfVer1, 73, "UnusedPaddingA", 121, 121, 1, true},
                                           Anchor{kRfVer1, 74, "TxVgaMaxDacVal", 122, 122, 2, false},
                                           Anchor{kRfVer1, 85, "Qoffset1980", 135, 135, 1, true},
                                           Anchor{kRfVer1, 100, "TxIQCommonModeVoltage", 161, 161, 1, false},
                                           Anchor{kRfVer1, 103, "BoardRev", 164, 164, 4, true}));

// Version 2 block A starts at 112, block B at 137 and block C at 201, with FlowMid one byte after
// Flow.
INSTANTIATE_TEST_SUITE_P(Ver2, RfcalLayoutAnchors,
                         ::testing::Values(Anchor{kRfVer2, 10, "RxPgcSegSize", 13, 13, 1, false},
                                           Anchor{kRfVer2, 11, "RxPgcSegMinVal", 14, 14, 2, true},
                                           Anchor{kRfVer2, 12, "RxPgcRefVal", 16, 16, 4, true},
                                           Anchor{kRfVer2, 64, "TxVgaTempCompM30m11Flow", 112, 112, 1, true},
                                           Anchor{kRfVer2, 69, "TxVgaTempCompM30m11FlowMid", 117, 117, 1,
                                                  true},
                                           Anchor{kRfVer2, 88, "TxVgaTempCompP60p80Fhigh", 136, 136, 1, true},
                                           Anchor{kRfVer2, 89, "TxVgaTempCompM30m11_1", 137, 137, 1, true},
                                           Anchor{kRfVer2, 91, "TxVgaTempCompP40p59_1", 139, 139, 1, true},
                                           Anchor{kRfVer2, 93, "TxVgaTempCompM30m11_2", 141, 141, 1, true},
                                           Anchor{kRfVer2, 152, "TxVgaTempCompP60p80_16", 200, 200, 1, true},
                                           Anchor{kRfVer2, 153, "TxVgaCompAtFlow1", 201, 201, 1, true},
                                           Anchor{kRfVer2, 154, "TxVgaCompAtFlowMid1", 202, 202, 1, true},
                                           Anchor{kRfVer2, 157, "TxVgaCompAtFlow2", 205, 205, 1, true},
                                           Anchor{kRfVer2, 216, "TxVgaCompAtFhigh16", 264, 264, 1, true},
                                           Anchor{kRfVer2, 217, "UnusedPaddingA", 265, 265, 1, true},
                                           Anchor{kRfVer2, 220, "IoffsetFlow", 270, 270, 1, true},
                                           Anchor{kRfVer2, 230, "RampUp1", 280, 280, 2, false},
                                           Anchor{kRfVer2, 247, "BoardRev", 308, 308, 4, true}));

// Version 3 bands are 252 bytes and 210 elements apart, e.g. band 1 at 276 and element 226, band 3
// at 780 and element 646.
INSTANTIATE_TEST_SUITE_P(
    Ver3, RfcalLayoutAnchors,
    ::testing::Values(Anchor{kRfVer3, 13, "UnusedPaddingA", 20, 20, 1, false},
                      Anchor{kRfVer3, 15, "TxVgaSegMinVal", 22, 22, 2, true},
                      Anchor{kRfVer3, 16, "RfBandParams[0].RxPgcSeg1MeasVal", 24, 24, 2, true},
                      Anchor{kRfVer3, 45, "RfBandParams[0].UnusedPaddingB", 69, 69, 1, true},
                      Anchor{kRfVer3, 70, "RfBandParams[0].TxVgaTempCompM30m11Flow", 118, 118, 1, true},
                      Anchor{kRfVer3, 150, "RfBandParams[0].TxVgaCompAtFlow1", 198, 198, 1, true},
                      Anchor{kRfVer3, 225, "RfBandParams[0].QoffsetFhigh", 275, 275, 1, true},
                      Anchor{kRfVer3, 226, "RfBandParams[1].RxPgcSeg1MeasVal", 276, 276, 2, true},
                      Anchor{kRfVer3, 646, "RfBandParams[3].RxPgcSeg1MeasVal", 780, 780, 2, true},
                      Anchor{kRfVer3, 855, "RfBandParams[3].QoffsetFhigh", 1031, 1031, 1, true},
                      Anchor{kRfVer3, 856, "RampUp1", 1032, 1032, 2, false},
                      Anchor{kRfVer3, 873, "BoardRev", 1060, 1060, 4, true}));

// Version 5 names carry the hdr, depCalibMeas or indCalibMeas prefix; band 1's RxPgcSeg11MeasVal
// is 340 bytes and 285 elements after band 0's.
INSTANTIATE_TEST_SUITE_P(
    Ver5, RfcalLayoutAnchors,
    ::testing::Values(
        Anchor{kRfVer5, 11, "hdr.size", 14, 14, 2, false},
        Anchor{kRfVer5, 13, "depCalibMeas.TxCompTempMax[0]", 17, 17, 1, true},
        Anchor{kRfVer5, 22, "depCalibMeas.UnusedPaddingG", 26, 26, 2, false},
        Anchor{kRfVer5, 23, "depCalibMeas.RfBandParams[0].RxPgcSeg1MeasVal", 28, 28, 2, true},
        Anchor{kRfVer5, 33, "depCalibMeas.RfBandParams[0].RxPgcSeg11MeasVal", 48, 48, 2, true},
        Anchor{kRfVer5, 110, "depCalibMeas.RfBandParams[0].TxVgaTempPwrComp[0][0]", 160, 160, 1, true},
        Anchor{kRfVer5, 126, "depCalibMeas.RfBandParams[0].TxVgaTempPwrComp[1][0]", 176, 176, 1, true},
        Anchor{kRfVer5, 318, "depCalibMeas.RfBandParams[1].RxPgcSeg11MeasVal", 388, 388, 2, true},
        Anchor{kRfVer5, 877, "depCalibMeas.RfBandParams[2].UnusedPaddingE", 1046, 1046, 2, false},
        Anchor{kRfVer5, 878, "indCalibMeas.NVRAMBandIndex[0]", 1048, 1048, 1, false},
        Anchor{kRfVer5, 884, "indCalibMeas.RxPgcRefVal", 1056, 1056, 4, true},
        Anchor{kRfVer5, 907, "indCalibMeas.BoardRev", 1096, 1096, 4, true}));

// In the whole version 6 listing the independent part starts at element 1067 and record offset
// 1264, right after the dependent bands.
INSTANTIATE_TEST_SUITE_P(
    Ver6, RfcalLayoutAnchors,
    ::testing::Values(
        Anchor{kRfVer6, 22, "depCalibMeas.UnusedPaddingE", 26, 26, 2, false},
        Anchor{kRfVer6, 97, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[0][0]", 164, 164, 1, true},
        Anchor{kRfVer6, 113, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[1][0]", 180, 180, 1, true},
        Anchor{kRfVer6, 352, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[15][15]", 419, 419, 1, true},
        Anchor{kRfVer6, 353, "depCalibMeas.RfBandParams[0].CompBetaCD", 420, 420, 2, false},
        Anchor{kRfVer6, 1067, "indCalibMeas.RxPgcSegSize", 1264, 1264, 1, false},
        Anchor{kRfVer6, 1070, "indCalibMeas.RxPgcRefVal", 1268, 1268, 4, true},
        Anchor{kRfVer6, 1082, "indCalibMeas.Init3G_0", 1292, 1292, 4, true},
        Anchor{kRfVer6, 1097, "indCalibMeas.Init3G_15", 1352, 1352, 4, true},
        Anchor{kRfVer6, 1104, "indCalibMeas.RfBandParams[0].LnaHigh", 1368, 1368, 1, false},
        Anchor{kRfVer6, 1848, "indCalibMeas.RampUp[0]", 2148, 2148, 2, false},
        Anchor{kRfVer6, 1867, "indCalibMeas.BoardRev", 2180, 2180, 4, true}));

// Dependent section anchors match the whole listing; independent anchors keep record offsets,
// while their file offsets drop by 1248 after the header, e.g. 1368 - 1248 = 120.
INSTANTIATE_TEST_SUITE_P(
    Ver6Sections, RfcalLayoutAnchors,
    ::testing::Values(
        Anchor{kRfVer6Dep, 2, "hdr.AfcDac25c", 2, 2, 2, false},
        Anchor{kRfVer6Dep, 97, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[0][0]", 164, 164, 1, true},
        Anchor{kRfVer6Dep, 352, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[15][15]", 419, 419, 1, true},
        Anchor{kRfVer6Dep, 353, "depCalibMeas.RfBandParams[0].CompBetaCD", 420, 420, 2, false},
        Anchor{kRfVer6Dep, 371, "depCalibMeas.RfBandParams[1].RxPgcLnaSegNum[0]", 440, 440, 1, false},
        Anchor{kRfVer6Dep, 1066, "depCalibMeas.RfBandParams[2].TXPwrOffset4HSDPABackoffAtMax", 1263, 1263, 1,
               false},
        Anchor{kRfVer6Ind, 11, "hdr.size", 14, 14, 2, false},
        Anchor{kRfVer6Ind, 12, "indCalibMeas.RxPgcSegSize", 1264, 16, 1, false},
        Anchor{kRfVer6Ind, 15, "indCalibMeas.RxPgcRefVal", 1268, 20, 4, true},
        Anchor{kRfVer6Ind, 27, "indCalibMeas.Init3G_0", 1292, 44, 4, true},
        Anchor{kRfVer6Ind, 49, "indCalibMeas.RfBandParams[0].LnaHigh", 1368, 120, 1, false},
        Anchor{kRfVer6Ind, 71, "indCalibMeas.RfBandParams[0].TxVgaTempPwrComp[0][0]", 1400, 152, 1, true},
        Anchor{kRfVer6Ind, 87, "indCalibMeas.RfBandParams[0].TxVgaTempPwrComp[1][0]", 1416, 168, 1, true},
        Anchor{kRfVer6Ind, 183, "indCalibMeas.RfBandParams[0].TxVgaTempFreqComp[0][0]", 1512, 264, 1, true},
        Anchor{kRfVer6Ind, 297, "indCalibMeas.RfBandParams[1].LnaHigh", 1628, 380, 1, false},
        Anchor{kRfVer6Ind, 545, "indCalibMeas.RfBandParams[2].LnaHigh", 1888, 640, 1, false},
        Anchor{kRfVer6Ind, 793, "indCalibMeas.RampUp[0]", 2148, 900, 2, false},
        Anchor{kRfVer6Ind, 812, "indCalibMeas.BoardRev", 2180, 932, 4, true}));

// Version 7 bands are 792 bytes and 591 elements apart, AntennaPwrIndex[0][0] sitting at 32 and
// 824.
INSTANTIATE_TEST_SUITE_P(
    Ver7, RfcalLayoutAnchors,
    ::testing::Values(
        Anchor{kRfVer7, 12, "depCalibMeas.TxCompTempMax[0]", 16, 16, 1, true},
        Anchor{kRfVer7, 20, "depCalibMeas.TxCompTempBoundaries", 24, 24, 1, false},
        Anchor{kRfVer7, 24, "depCalibMeas.afc_cdac2", 30, 30, 2, false},
        Anchor{kRfVer7, 25, "depCalibMeas.RfBandParams[0].AntennaPwrIndex[0][0]", 32, 32, 2, false},
        Anchor{kRfVer7, 26, "depCalibMeas.RfBandParams[0].AntennaPwrIndex[0][1]", 34, 34, 2, false},
        Anchor{kRfVer7, 43, "depCalibMeas.RfBandParams[0].lnaGains[0][0]", 68, 68, 2, false},
        Anchor{kRfVer7, 288, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[0][0]", 492, 492, 1, true},
        Anchor{kRfVer7, 616, "depCalibMeas.RfBandParams[1].AntennaPwrIndex[0][0]", 824, 824, 2, false},
        Anchor{kRfVer7, 1798, "indCalibMeas.NumIQ_freq", 2408, 2408, 1, false},
        Anchor{kRfVer7, 1804, "indCalibMeas.RxPgcRefVal", 2416, 2416, 4, true},
        Anchor{kRfVer7, 1817, "indCalibMeas.RfBandParams[0].LnaHigh", 2440, 2440, 1, false},
        Anchor{kRfVer7, 2900, "indCalibMeas.TxIQDACGain", 3692, 3692, 1, false},
        Anchor{kRfVer7, 2904, "indCalibMeas.BoardRev", 3696, 3696, 4, true}));

TEST(RfcalLayoutSections, SectionViewsAreTheWholeVersion6ListingSplit) {
    const auto whole = LayoutViewFor(kRfVer6).Elements();
    const auto dep = LayoutViewFor(kRfVer6Dep).Elements();
    const auto ind = LayoutViewFor(kRfVer6Ind).Elements();
    // The dependent view must be exactly the leading part of the whole listing, element for
    // element.
    for (std::size_t i = 0; i < dep.size(); ++i) {
        EXPECT_EQ(dep[i].name, whole[i].name);
        EXPECT_EQ(dep[i].offset, whole[i].offset);
    }
    for (std::size_t i = 0; i < ind.size(); ++i) {
        // Independent index 12 maps to whole element 12 + 1055 = 1067, its first element after the
        // header.
        const std::size_t row = i < 12 ? i : i + 1055;
        EXPECT_EQ(ind[i].name, whole[row].name);
        EXPECT_EQ(ind[i].offset, whole[row].offset);
        // Header elements keep file offset equal to record offset; the rest shift down by 1248, so
        // RxPgcSegSize at 1264 is file byte 16, just after the 16-byte header.
        EXPECT_EQ(ind[i].fileOffset, i < 12 ? whole[row].offset : whole[row].offset - 1248);
    }
}

TEST(RfcalLayoutLookup, UnknownNamesAndCodesAreProgrammingErrors) {
    // Find throws std::logic_error on a name the view lacks; version 1 has no RfBandParams
    // entries.
    EXPECT_THROW(LayoutViewFor(kRfVer1).Find("RfBandParams[0].RxPgcSeg1MeasVal"), std::logic_error);
    // Lookup needs the full dotted name; the version 5 field is listed as hdr.size.
    EXPECT_THROW(LayoutViewFor(kRfVer5).Find("size"), std::logic_error);
    // TryFind is the non-throwing lookup and returns nullptr for a missing name.
    EXPECT_EQ(LayoutViewFor(kRfVer2).TryFind("Ioffset1920"), nullptr);
    // Unknown version codes, kRfNone included, throw instead of yielding a view.
    EXPECT_THROW(LayoutViewFor(kRfNone), std::logic_error);
    EXPECT_THROW(LayoutViewFor(9), std::logic_error);
    // An unknown table name passed to ElementsOf throws as well.
    EXPECT_THROW(LayoutViewFor(kRfVer6).ElementsOf("depCalibMeas.RfBandParams[0].NoSuchTable"),
                 std::logic_error);
}

TEST(RfcalLayoutLookup, ElementsOfATableAreAllItsElementsInRowOrder) {
    // ElementsOf gathers every element of a named table as pointers in listing order.
    const auto table = LayoutViewFor(kRfVer7).ElementsOf("depCalibMeas.RfBandParams[1].RxPgcCompLna");
    // 63 elements are seven rows of nine, ending at [6][8].
    ASSERT_EQ(table.size(), 63u);
    // Band 1 begins at 32 + 792 and the table starts 180 bytes into the band.
    EXPECT_EQ(table.front()->offset, 32u + 792 + 180);
    EXPECT_EQ(table.back()->name, "depCalibMeas.RfBandParams[1].RxPgcCompLna[6][8]");
    // A name matching a single field yields a one-element result.
    EXPECT_EQ(LayoutViewFor(kRfVer5).ElementsOf("hdr.UnUsed").size(), 1u);
}

} // namespace
} // namespace rfcal
