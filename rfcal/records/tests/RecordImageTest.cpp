/*
 * Tests how calibration records move between a file's byte image and the record bytes in memory,
 * for each layout code in kAllCodes. LoadRecord copies each field of a LayoutView from its file
 * offset to its record offset. When the file is big-endian it reverses each field's bytes, so the
 * record always holds fields least significant byte first. BuildFileImage goes the other way.
 * WidenedValue reads a field as an int32, extending the sign of signed types, and StoreLowBytes
 * writes a value's low bytes. The two version 6 section layouts are checked as slices of the whole
 * version 6 image.
 */
#include "rfcal/RecordImage.h"
#include "rfcal/CalibRecords.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RfVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rfcal {
namespace {

// Neighbouring bytes always differ, so a misplaced, mis-sized or unreversed
// field shows.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    // Byte i is the low byte of i*7+1, so bytes 0..3 are 1, 8, 15, 22 and byte 37 wraps to 4.
    // Since 7 is odd, no value repeats within 256 consecutive bytes.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return bytes;
}

// One hand-checked field: the bytes put at fileOffset in an otherwise zero image, and the value
// the named field must widen to after each kind of load.
struct LoadAnchor {
    int code;
    std::size_t fileOffset;
    std::vector<std::uint8_t> fileBytes;
    const char *name;
    std::int32_t bigEndian;    // box clear
    std::int32_t littleEndian; // box checked
};

class RfcalLoadAnchors : public ::testing::TestWithParam<LoadAnchor> {};

TEST_P(RfcalLoadAnchors, BothByteOrdersGiveTheDocumentedValues) {
    const LoadAnchor &a = GetParam();
    const LayoutView &view = LayoutViewFor(a.code);
    // The image is zero apart from the anchor's bytes, so field bytes the anchor does not give
    // read as 0. For example, the version 3 RxPgcRefVal from {00 00 01 00} is 0x00000100 = 256
    // big-endian and 0x00010000 = 65536 little-endian.
    std::vector<std::uint8_t> image(kReadBufferBytes, 0);
    std::copy(a.fileBytes.begin(), a.fileBytes.end(),
              image.begin() + static_cast<std::ptrdiff_t>(a.fileOffset));

    std::vector<std::uint8_t> record(view.RecordSize(), 0);
    // The same record takes both loads, and the named field is rewritten by each one.
    LoadRecord(view, record, image, false);
    EXPECT_EQ(WidenedValue(view.Find(a.name), record), a.bigEndian);
    LoadRecord(view, record, image, true);
    EXPECT_EQ(WidenedValue(view.Find(a.name), record), a.littleEndian);
}

// {01 02} reads as 0x0102 = 258 big-endian and 0x0201 = 513 little-endian. A single byte reads the
// same either way, and 0xFF, 0x80, 0xFE and 0x81 give -1, -128, -2 and -127 in signed fields. In
// version 7 the band parameter blocks are 792 bytes apart in the file, so band 1 starts at 32 +
// 792 and band 2's digGains is at 140 + 1584.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RfcalLoadAnchors,
    ::testing::Values(
        LoadAnchor{kRfVer1, 2, {0x01, 0x02}, "AfcDac25c", 258, 513},
        LoadAnchor{kRfVer1, 0, {0x85}, "CalibFileVerMaj", 0x85, 0x85},
        LoadAnchor{kRfVer1, 164, {0xFF, 0xFF, 0xFF, 0xFF}, "BoardRev", -1, -1},
        LoadAnchor{kRfVer2, 16, {0x01, 0x00, 0x00, 0x00}, "RxPgcRefVal", 16777216, 1},
        LoadAnchor{kRfVer2, 272, {0xFF}, "IoffsetFlowMid", -1, -1},
        LoadAnchor{kRfVer3, 16, {0x00, 0x00, 0x01, 0x00}, "RxPgcRefVal", 256, 65536},
        LoadAnchor{kRfVer3, 1032, {0x12, 0x34}, "RampUp1", 4660, 13330},
        LoadAnchor{kRfVer3, 780, {0x01, 0x02}, "RfBandParams[3].RxPgcSeg1MeasVal", 258, 513},
        LoadAnchor{kRfVer3, 1031, {0x7F}, "RfBandParams[3].QoffsetFhigh", 127, 127},
        LoadAnchor{kRfVer3, 1052, {0x80}, "TxIQswap", -128, -128},
        LoadAnchor{kRfVer5, 14, {0x04, 0x4C}, "hdr.size", 1100, 0x4C04},
        LoadAnchor{
            kRfVer5, 1056, {0x01, 0x02, 0x03, 0x04}, "indCalibMeas.RxPgcRefVal", 0x01020304, 0x04030201},
        LoadAnchor{kRfVer5, 1046, {0x01, 0x02}, "depCalibMeas.RfBandParams[2].UnusedPaddingE", 258, 513},
        LoadAnchor{kRfVer5, 1048, {0x05}, "indCalibMeas.NVRAMBandIndex[0]", 5, 5},
        LoadAnchor{kRfVer5, 160, {0xFE}, "depCalibMeas.RfBandParams[0].TxVgaTempPwrComp[0][0]", -2, -2},
        LoadAnchor{kRfVer6, 1268, {0x00, 0x00, 0x01, 0x02}, "indCalibMeas.RxPgcRefVal", 258, 0x02010000},
        LoadAnchor{kRfVer6, 419, {0xFF}, "depCalibMeas.RfBandParams[0].TxVgaFreqPwrComp[15][15]", -1, -1},
        LoadAnchor{kRfVer6Dep, 2, {0x01, 0x02}, "hdr.AfcDac25c", 258, 513},
        LoadAnchor{kRfVer6Dep, 1262, {0x03}, "depCalibMeas.RfBandParams[2].CalTXPower24dBmOffset", 3, 3},
        LoadAnchor{kRfVer6Ind, 20, {0x00, 0x00, 0x01, 0x02}, "indCalibMeas.RxPgcRefVal", 258, 0x02010000},
        LoadAnchor{kRfVer6Ind, 932, {0x00, 0x00, 0x01, 0x02}, "indCalibMeas.BoardRev", 258, 0x02010000},
        LoadAnchor{kRfVer6Ind, 900, {0x12, 0x34}, "indCalibMeas.RampUp[0]", 0x1234, 0x3412},
        LoadAnchor{kRfVer7, 32, {0x01, 0x02}, "depCalibMeas.RfBandParams[0].AntennaPwrIndex[0][0]", 258, 513},
        LoadAnchor{kRfVer7, 68, {0x01, 0x02}, "depCalibMeas.RfBandParams[0].lnaGains[0][0]", 258, 513},
        LoadAnchor{kRfVer7, 104, {0x01, 0x02}, "depCalibMeas.RfBandParams[0].lpfGains[0][0]", 258, 513},
        LoadAnchor{kRfVer7, 140, {0x01, 0x02}, "depCalibMeas.RfBandParams[0].digGains[0][0]", 258, 513},
        LoadAnchor{
            kRfVer7, 32 + 792, {0x01, 0x02}, "depCalibMeas.RfBandParams[1].AntennaPwrIndex[0][0]", 258, 513},
        LoadAnchor{
            kRfVer7, 140 + 1584, {0x01, 0x02}, "depCalibMeas.RfBandParams[2].digGains[0][0]", 258, 513},
        LoadAnchor{kRfVer7, 3696, {0x00, 0x00, 0x01, 0x02}, "indCalibMeas.BoardRev", 258, 0x02010000},
        LoadAnchor{kRfVer7, 2416, {0x00, 0x00, 0x01, 0x02}, "indCalibMeas.RxPgcRefVal", 258, 0x02010000},
        LoadAnchor{kRfVer7, 212, {0x81}, "depCalibMeas.RfBandParams[0].RxPgcCompLna[0][0]", -127, -127}));

// The layouts the round-trip and byte-order tests walk through, including the two version 6
// section layouts.
const std::vector<int> kAllCodes{kRfVer1, kRfVer2,    kRfVer3,    kRfVer5,
                                 kRfVer6, kRfVer6Dep, kRfVer6Ind, kRfVer7};

// A file loaded and built again in the same byte order is the same file; the
// load overwrites every byte the file carries and nothing else.
TEST(RfcalRecordImage, LoadThenBuildGivesTheFileBackInBothOrders) {
    for (int code : kAllCodes) {
        const LayoutView &view = LayoutViewFor(code);
        const std::vector<std::uint8_t> file = Pattern(view.FileSize());
        for (bool littleEndian : {false, true}) {
            // Two records are prefilled with 0x00 and 0xFF. A byte the load writes ends up equal
            // in both, while a byte it skips keeps the two different fills.
            std::vector<std::uint8_t> zeros(view.RecordSize(), 0x00);
            std::vector<std::uint8_t> ones(view.RecordSize(), 0xFF);
            LoadRecord(view, zeros, file, littleEndian);
            LoadRecord(view, ones, file, littleEndian);
            // Building from the loaded record in the same byte order must give the pattern file
            // back byte for byte, so build reverses exactly the fields that load reversed.
            EXPECT_EQ(BuildFileImage(view, zeros, littleEndian), file) << "code " << code;
            // Equal bytes over each segment's record range prove that every byte the segment maps
            // was written by the load.
            for (const Segment &segment : view.Segments()) {
                EXPECT_TRUE(std::equal(zeros.begin() + static_cast<std::ptrdiff_t>(segment.recordOffset),
                                       zeros.begin() +
                                           static_cast<std::ptrdiff_t>(segment.recordOffset + segment.length),
                                       ones.begin() + static_cast<std::ptrdiff_t>(segment.recordOffset)))
                    << "code " << code << ": a byte the file carries was not loaded";
            }
        }
    }
}

// For each element, record byte k must be file byte width-1-k after a big-endian load and file
// byte k after a little-endian one. A 2-byte field at file offset 2 holds pattern bytes 15, 22, so
// the big-endian record gets 22 then 15.
TEST(RfcalRecordImage, BigEndianLoadReversesEachFieldAndLittleEndianCopies) {
    for (int code : kAllCodes) {
        const LayoutView &view = LayoutViewFor(code);
        const std::vector<std::uint8_t> file = Pattern(view.FileSize());
        std::vector<std::uint8_t> reversed(view.RecordSize(), 0);
        std::vector<std::uint8_t> copied(view.RecordSize(), 0);
        LoadRecord(view, reversed, file, false);
        LoadRecord(view, copied, file, true);
        for (const Element &e : view.Elements()) {
            for (int k = 0; k < e.width; ++k) {
                const auto at = e.offset + static_cast<std::size_t>(k);
                // ASSERT ends the test at the first wrong byte, not with one failure per byte of
                // every later element.
                ASSERT_EQ(reversed[at], file[e.fileOffset + static_cast<std::size_t>(e.width - 1 - k)])
                    << e.name;
                ASSERT_EQ(copied[at], file[e.fileOffset + static_cast<std::size_t>(k)]) << e.name;
            }
        }
    }
}

TEST(RfcalRecordImage, SectionFilesLoadOnlyTheHeaderAndTheirSection) {
    // The dependent section file is 1264 bytes and the independent one 936 bytes; both load into
    // the one version 6 record.
    const std::vector<std::uint8_t> dep = Pattern(1264);
    const std::vector<std::uint8_t> ind = Pattern(936);
    for (bool littleEndian : {false, true}) {
        CalibMeasVer6 record;
        // The 0xAB prefill shows which record bytes each section load leaves alone.
        record.bytes.fill(0xAB);
        LoadRecord(LayoutViewFor(kRfVer6Dep), record.bytes, dep, littleEndian);
        EXPECT_TRUE(
            std::all_of(record.bytes.begin() + 1264, record.bytes.end(), [](auto b) { return b == 0xAB; }));

        record.bytes.fill(0xAB);
        LoadRecord(LayoutViewFor(kRfVer6Ind), record.bytes, ind, littleEndian);
        // An independent file puts its first 16 bytes at record 0..15 and the rest from record
        // 1264 on, leaving 16..1263 alone. File offset f from 16 on lands at record f + 1248.
        EXPECT_TRUE(std::all_of(record.bytes.begin() + 16, record.bytes.begin() + 1264,
                                [](auto b) { return b == 0xAB; }));
        EXPECT_NE(record.bytes[1264], 0xAB);
        // The 4-byte field at independent file offsets 932..935 sits at record 2180..2183. Record
        // byte 2183 is its most significant byte: file byte 935 when copied, file byte 932 when
        // reversed.
        EXPECT_EQ(record.bytes[2183], littleEndian ? ind[935] : ind[932]);
    }
}

// The dependent image must be the first 1264 bytes of the whole version 6 image built from the
// same record. The independent image must be the 16-byte header followed by the whole image from
// byte 1264.
TEST(RfcalRecordImage, SectionImagesArePiecesOfTheWholeVersion6Image) {
    CalibMeasVer6 record;
    const std::vector<std::uint8_t> pattern = Pattern(CalibMeasVer6::kSize);
    std::copy(pattern.begin(), pattern.end(), record.bytes.begin());
    for (bool littleEndian : {false, true}) {
        const auto whole = BuildFileImage(LayoutViewFor(kRfVer6), record.bytes, littleEndian);
        const auto dep = BuildFileImage(LayoutViewFor(kRfVer6Dep), record.bytes, littleEndian);
        const auto ind = BuildFileImage(LayoutViewFor(kRfVer6Ind), record.bytes, littleEndian);
        ASSERT_EQ(dep.size(), 1264u);
        ASSERT_EQ(ind.size(), 936u);
        EXPECT_TRUE(std::equal(dep.begin(), dep.end(), whole.begin()));
        EXPECT_TRUE(std::equal(ind.begin(), ind.begin() + 16, whole.begin()));
        EXPECT_TRUE(std::equal(ind.begin() + 16, ind.end(), whole.begin() + 1264));
    }
}

// The record holds 0x1234 at 2 as 34 12, and the big-endian image must show 12 34. BoardRev's
// bytes at 164 must come out 01 02 03 04 as the image's last four bytes, so the version 1 image is
// 168 bytes long.
TEST(RfcalRecordImage, BigEndianImageWritesMostSignificantByteFirst) {
    CalibMeasVer1 record;
    record.bytes[2] = 0x34; // AfcDac25c = 0x1234
    record.bytes[3] = 0x12;
    record.bytes[164] = 0x04; // BoardRev = 0x01020304
    record.bytes[165] = 0x03;
    record.bytes[166] = 0x02;
    record.bytes[167] = 0x01;
    const auto image = BuildFileImage(LayoutViewFor(kRfVer1), record.bytes, false);
    EXPECT_EQ(image[2], 0x12);
    EXPECT_EQ(image[3], 0x34);
    EXPECT_EQ((std::vector<std::uint8_t>(image.begin() + 164, image.end())),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
    // A little-endian build of version 1 is the record itself, with nothing reordered, added or
    // left out.
    EXPECT_EQ(BuildFileImage(LayoutViewFor(kRfVer1), record.bytes, true),
              std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end()));
}

// A field's record bytes, written straight at its record offset without a load, and the int32 that
// WidenedValue must give for them.
struct Widening {
    int code;
    const char *name;
    std::vector<std::uint8_t> stored; // as held in the record, least significant first
    std::int32_t value;
};

class RfcalWidening : public ::testing::TestWithParam<Widening> {};

TEST_P(RfcalWidening, SignedTypesExtendTheSignUnsignedOnesDoNot) {
    const Widening &w = GetParam();
    const LayoutView &view = LayoutViewFor(w.code);
    std::vector<std::uint8_t> record(view.RecordSize(), 0);
    const Element &e = view.Find(w.name);
    std::copy(w.stored.begin(), w.stored.end(), record.begin() + static_cast<std::ptrdiff_t>(e.offset));
    EXPECT_EQ(WidenedValue(e, record), w.value);
}

// 0xFF widens to -1 in a signed one-byte field and to 255 in an unsigned one. 0xE2 is 226 - 256 =
// -30, and {00 00 00 80} is 0x80000000, which is INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Types, RfcalWidening,
    ::testing::Values(Widening{kRfVer2, "IoffsetFlow", {0xFF}, -1},
                      Widening{kRfVer2, "TxIQDACGain", {0xFF}, 255},
                      Widening{kRfVer2, "TxVgaMaxDacVal", {0xFF, 0xFF}, 65535},
                      Widening{kRfVer2, "TxVgaSegMinVal", {0xFF, 0xFF}, -1},
                      Widening{kRfVer2, "BoardRev", {0xFF, 0xFF, 0xFF, 0xFF}, -1},
                      Widening{kRfVer3, "RfBandParams[1].UnusedPaddingB", {0xFF}, -1},
                      Widening{kRfVer3, "UnusedPaddingA", {0xFF}, 255},
                      Widening{kRfVer5, "depCalibMeas.TxCompTempMax[0]", {0xE2}, -30},
                      Widening{kRfVer5, "depCalibMeas.TxCompTempMax[1]", {0xF6}, -10},
                      Widening{kRfVer5, "hdr.CalibFileVerMaj", {0xFF}, 255},
                      Widening{kRfVer5, "depCalibMeas.RfBandParams[0].uplinkChFreq[0]", {0xFF, 0xFF}, 65535},
                      Widening{kRfVer5, "depCalibMeas.RfBandParams[0].UnusedPaddingD", {0xFF, 0xFF}, -1},
                      Widening{
                          kRfVer6, "depCalibMeas.RfBandParams[2].downlinkChFreq[4]", {0xFF, 0xFF}, 65535},
                      Widening{kRfVer7, "depCalibMeas.RfBandParams[0].TxPAHighToLow", {0xFF, 0xFF}, -1},
                      Widening{kRfVer7, "indCalibMeas.RxPgcRefVal", {0x00, 0x00, 0x00, 0x80}, INT32_MIN}));

// 300 is 0x12C, so the one-byte field at 13 keeps only 0x2C. 40000 is 0x9C40, stored as 40 9C at
// 14 and read back signed as 40000 - 65536 = -25536. -70000 fits in four bytes and reads back
// unchanged.
TEST(RfcalRecordImage, StoreLowBytesCutsToTheWidth) {
    const LayoutView &view = LayoutViewFor(kRfVer2);
    CalibMeasVer2 record;
    StoreLowBytes(view.Find("RxPgcSegSize"), record.bytes, 300);
    StoreLowBytes(view.Find("RxPgcSegMinVal"), record.bytes, 40000);
    StoreLowBytes(view.Find("RxPgcRefVal"), record.bytes, -70000);
    EXPECT_EQ(record.bytes[13], 0x2C);
    EXPECT_EQ(record.bytes[14], 0x40);
    EXPECT_EQ(record.bytes[15], 0x9C);
    EXPECT_EQ(WidenedValue(view.Find("RxPgcSegMinVal"), record.bytes), -25536);
    EXPECT_EQ(WidenedValue(view.Find("RxPgcRefVal"), record.bytes), -70000);
    EXPECT_EQ(record.bytes[12], 0x00); // the neighbour before stays
}

} // namespace
} // namespace rfcal
