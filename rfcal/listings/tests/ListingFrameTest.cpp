/*
 * Runs each version's listing over patterned, zero-filled and hand-set records through
 * RecordingHost. The tests check the dump text against the entries, the order of host calls, that
 * a repeated run gives the same result, that suppression changes nothing, how values are widened,
 * and that unknown codes throw.
 */
#include "RecordingHost.h"

#include "rfcal/CalibRecords.h"
#include "rfcal/ListingFrame.h"
#include "rfcal/ListingLayout.h"
#include "rfcal/RfVersion.h"

#include <gtest/gtest.h>

#include <vector>

namespace rfcal {
namespace {

using testing::RecordingHost;

struct ListingCase {
    int code;
    const char *header;
    std::size_t entries;
    std::size_t recordSize;
};

class RfcalListingFrame : public ::testing::TestWithParam<ListingCase> {};

// Byte i holds i*7+1 cut to 8 bits, so neighbouring fields differ; byte 37, for example, is 260
// mod 256 = 4.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return bytes;
}

// Starts from stale contents to show that a run replaces both the dump and the entries, rather
// than adding to them.
TEST_P(RfcalListingFrame, DumpIsTheHeaderAndOneLinePerEntryInOrder) {
    const ListingCase &c = GetParam();
    RecordingHost host;
    host.dump = "stale";
    host.entries.emplace_back("stale", 1, 1);
    const std::vector<std::uint8_t> record = Pattern(c.recordSize);
    RunListing(ListingLayoutFor(c.code), record, host);

    ASSERT_EQ(host.entries.size(), c.entries);
    std::string expected = c.header;
    for (const FieldEntry &entry : host.entries) {
        expected += "  " + entry.name + "\t" + std::to_string(entry.value) + "\r\n";
    }
    EXPECT_EQ(host.dump, expected);
    // The entry count is 0 at the first refresh and the full count at the second, with "show"
    // between them.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"refresh:0", "show", "refresh:" + std::to_string(c.entries)}));
}

// A second run over the same host must not pile entries or dump lines onto the first run's output.
TEST_P(RfcalListingFrame, RunningTwiceGivesTheSameListing) {
    const ListingCase &c = GetParam();
    RecordingHost host;
    const std::vector<std::uint8_t> record = Pattern(c.recordSize);
    RunListing(ListingLayoutFor(c.code), record, host);
    const std::string firstDump = host.dump;
    const auto firstEntries = host.entries;
    RunListing(ListingLayoutFor(c.code), record, host);
    EXPECT_EQ(host.dump, firstDump);
    ASSERT_EQ(host.entries.size(), firstEntries.size());
    for (std::size_t i = 0; i < firstEntries.size(); ++i) {
        EXPECT_EQ(host.entries[i].name, firstEntries[i].name);
        EXPECT_EQ(host.entries[i].value, firstEntries[i].value);
        EXPECT_EQ(host.entries[i].width, firstEntries[i].width);
    }
}

// With suppression on, even the refresh calls are skipped, so the event log stays empty.
TEST_P(RfcalListingFrame, NothingHappensWhileListingsAreSuppressed) {
    const ListingCase &c = GetParam();
    RecordingHost host;
    host.suppressed = true;
    host.dump = "kept";
    host.entries.emplace_back("kept", 7, 2);
    RunListing(ListingLayoutFor(c.code), Pattern(c.recordSize), host);
    EXPECT_EQ(host.dump, "kept");
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0].name, "kept");
    EXPECT_TRUE(host.events.empty());
}

// Each case gives a code, its header, the expected entry count and the record size. The three
// version-6 listings share the 2184-byte record but list different numbers of elements.
INSTANTIATE_TEST_SUITE_P(
    Listings, RfcalListingFrame,
    ::testing::Values(ListingCase{kRfVer1, "sNewCalibMeasVer1 values=\r\n", 104, 168},
                      ListingCase{kRfVer2, "sNewCalibMeasVer2 values=\r\n", 248, 312},
                      ListingCase{kRfVer3, "sNewCalibMeasVer3 values=\r\n", 874, 1064},
                      ListingCase{kRfVer5, "sNewCalibMeasVer5 values=\r\n", 908, 1100},
                      ListingCase{kRfVer6, "sNewCalibMeasVer6 values=\r\n", 1868, 2184},
                      ListingCase{kRfVer6Dep, "sNewCalibMeasVer6 dep values=\r\n", 1067, 2184},
                      ListingCase{kRfVer6Ind, "sNewCalibMeasVer6 ind values=\r\n", 813, 2184},
                      ListingCase{kRfVer7, "sNewCalibMeasVer7 values=\r\n", 2905, 3700}));

TEST(RfcalListingFrame, DumpLineFormat) {
    EXPECT_EQ(DumpLine("hdr.size", 1100), "  hdr.size\t1100\r\n");
    EXPECT_EQ(DumpLine("BoardRev   ", -1), "  BoardRev   \t-1\r\n");
    // The most negative 32-bit value prints in full through %d.
    EXPECT_EQ(DumpLine("x", INT32_MIN), "  x\t-2147483648\r\n");
}

// The same all-0xFF bytes widen differently by field type: a one-byte field gives -1, one two-byte
// field gives 65535, another gives -1, and the four-byte BoardRev gives -1. Each entry's width is
// its field's byte count.
TEST(RfcalListingFrame, ValuesAreWidenedByTypeAndWidthsAreTheFields) {
    CalibMeasVer7 record;
    record.bytes[32 + 180] = 0xFF; // band 0 RxPgcCompLna[0][0]
    record.bytes[32] = 0xFF;       // band 0 AntennaPwrIndex[0][0]
    record.bytes[33] = 0xFF;
    record.bytes[32 + 244] = 0xFF; // band 0 TxPAHighToLow
    record.bytes[32 + 245] = 0xFF;
    std::fill(record.bytes.begin() + 3696, record.bytes.end(), 0xFF); // BoardRev
    RecordingHost host;
    RunListing(ListingLayoutFor(kRfVer7), record.bytes, host);
    const auto &e = host.entries;
    // Row 25 is band 0's first AntennaPwrIndex; the other rows are counted from it, as the byte
    // comments name them.
    EXPECT_EQ(e[25 + 90].value, -1);
    EXPECT_EQ(e[25 + 90].width, 1);
    EXPECT_EQ(e[25].value, 65535);
    EXPECT_EQ(e[25].width, 2);
    EXPECT_EQ(e[25 + 154].value, -1);
    EXPECT_EQ(e[25 + 154].width, 2);
    EXPECT_EQ(e[2904].value, -1);
    EXPECT_EQ(e[2904].width, 4);
    EXPECT_NE(host.dump.find("  indCalibMeas.BoardRev\t-1\r\n"), std::string::npos);
}

// A zero-filled version-5 record must list 0 for every one of its 908 entries, whatever their
// width or sign.
TEST(RfcalListingFrame, AZeroRecordListsZeros) {
    CalibMeasVer5 record;
    RecordingHost host;
    RunListing(ListingLayoutFor(kRfVer5), record.bytes, host);
    ASSERT_EQ(host.entries.size(), 908u);
    for (const FieldEntry &entry : host.entries) {
        EXPECT_EQ(entry.value, 0) << entry.name;
    }
}

TEST(RfcalListingFrame, UnknownCodesHaveNoListing) {
    EXPECT_THROW(ListingLayoutFor(kRfNone), std::logic_error);
    EXPECT_THROW(ListingLayoutFor(9), std::logic_error);
}

} // namespace
} // namespace rfcal
