/*
 * Tests GptTable against gpt.bin images built in memory by GptImage. GptImage writes the header
 * and the 128-byte entries and computes both CRCs the way the reader checks them; its fields let a
 * test mis-set the header size, the announced entry count or either CRC. The positive tests cover
 * names, LBAs, reads across several pieces and an empty table. The parameterised refusals first
 * parse a good one-entry table and then check that each failure returns the expected GptCheck and
 * clears the entries.
 */
#include "vrdn/formats/GptTable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Bytes.h"
#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/Crc32.h"

namespace vrdn::formats {
namespace {

struct Partition {
    std::string name; // each char becomes one UTF-16LE unit
    std::uint64_t first;
    std::uint64_t last;
};

// A gpt.bin: protective sector, header at 512, 128-byte entries from 1024.
struct GptImage {
    std::vector<Partition> partitions;
    std::uint32_t headerSize = 92;
    std::int64_t announced = -1; // entry count in the header, -1: as many as partitions
    // Each flip is XORed into its stored CRC, so any non-zero value corrupts it.
    std::uint32_t headerCrcFlip = 0;
    std::uint32_t entriesCrcFlip = 0;

    std::vector<std::uint8_t> Build() const {
        // The file ends right after the last entry, so announcing one entry more runs past the
        // end.
        std::vector<std::uint8_t> file(1024 + 128 * partitions.size(), 0);
        for (std::size_t i = 0; i < partitions.size(); ++i) {
            std::uint8_t *entry = file.data() + 1024 + 128 * i;
            StoreLe64(entry + 32, partitions[i].first);
            StoreLe64(entry + 40, partitions[i].last);
            // Names longer than 36 characters are cut at the 36 units an entry holds.
            for (std::size_t c = 0; c < partitions[i].name.size() && c < 36; ++c) {
                entry[56 + 2 * c] = static_cast<std::uint8_t>(partitions[i].name[c]);
                entry[57 + 2 * c] = 0x04; // a high byte that is dropped
            }
        }
        std::uint8_t *header = file.data() + 512;
        std::memcpy(header, "EFI PART", 8);
        StoreLe32(header + 12, headerSize);
        const auto count = announced >= 0 ? static_cast<std::uint32_t>(announced)
                                          : static_cast<std::uint32_t>(partitions.size());
        StoreLe32(header + 80, count);
        StoreLe32(header + 84, 128);
        // The CRC covers the entries written, whatever count is announced; announcing 1 of 2
        // entries makes the reader's CRC differ.
        StoreLe32(header + 88, Crc32(file.data() + 1024, 128 * partitions.size()) ^ entriesCrcFlip);
        // The CRC field is still zero here, as Read expects. The length is clamped to the 512-byte
        // sector, and sizes above 512 are refused before the CRC is checked.
        StoreLe32(header + 16, Crc32(header, std::min<std::uint32_t>(headerSize, 512)) ^ headerCrcFlip);
        return file;
    }
};

TEST(GptTableTest, ReadsNamesAndBlocksOfEveryEntry) {
    GptImage image;
    // The middle entry is all zeros; the last one has LBAs above 32 bits, which the 64-bit loads
    // must keep.
    image.partitions = {{"boot", 0x800, 0x17FF}, {"", 0, 0}, {"userdata", 0x100000000ull, 0x1FFFFFFFFull}};
    GptTable table;
    ASSERT_EQ(table.Parse(image.Build()), GptCheck::Ok);
    const std::vector<GptEntry> expected = {
        {"boot", 0x800, 0x17FF}, {"", 0, 0}, {"userdata", 0x100000000ull, 0x1FFFFFFFFull}};
    EXPECT_EQ(table.Entries(), expected);
}

TEST(GptTableTest, NamesKeepTheLowByteUpToThirtyOneCharacters) {
    GptImage image;
    image.partitions = {{std::string(36, 'n'), 1, 2}, {std::string("ab\0cd", 5), 3, 4}};
    GptTable table;
    ASSERT_EQ(table.Parse(image.Build()), GptCheck::Ok);
    ASSERT_EQ(table.Entries().size(), 2u);
    // 36 characters are written but 31 are expected back, and the zero inside "ab\0cd" ends that
    // name at "ab".
    EXPECT_EQ(table.Entries()[0].name, std::string(31, 'n'));
    EXPECT_EQ(table.Entries()[1].name, "ab");
}

TEST(GptTableTest, EntriesAcrossManyPiecesAndNone) {
    GptImage many;
    for (int i = 0; i < 300; ++i) {
        // firstLba is the entry's index, so entry 129, which lies in the second 128-entry piece,
        // shows that piece offsets are right.
        many.partitions.push_back({"p" + std::to_string(i), static_cast<std::uint64_t>(i), 0});
    }
    GptTable table;
    ASSERT_EQ(table.Parse(many.Build()), GptCheck::Ok);
    ASSERT_EQ(table.Entries().size(), 300u);
    EXPECT_EQ(table.Entries()[299].name, "p299");
    EXPECT_EQ(table.Entries()[129].firstLba, 129u);

    // With no partitions the count is 0, no piece is read, and the CRC of nothing (0) matches.
    EXPECT_EQ(table.Parse(GptImage{}.Build()), GptCheck::Ok);
    EXPECT_TRUE(table.Entries().empty());
}

TEST(GptTableTest, HeaderSizesFromNinetyTwoToFiveHundredTwelve) {
    GptTable table;
    // 92 and 512 are the accepted ends of the range; 93 gives a CRC length that is not a multiple
    // of four.
    for (std::uint32_t size : {92u, 93u, 512u}) {
        GptImage image;
        image.headerSize = size;
        image.partitions = {{"a", 1, 1}};
        EXPECT_EQ(table.Parse(image.Build()), GptCheck::Ok) << size;
    }
}

struct BadCase {
    const char *name;
    GptImage image;
    std::size_t cutTo; // 0: whole file
    GptCheck check;
};

// Lets gtest print each case by its name.
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class GptTableRefusals : public ::testing::TestWithParam<BadCase> {};

TEST_P(GptTableRefusals, NameTheCheckAndKeepNoEntries) {
    std::vector<std::uint8_t> file = GetParam().image.Build();
    if (GetParam().cutTo != 0) {
        file.resize(GetParam().cutTo);
    }
    GptTable table;
    GptImage good;
    good.partitions = {{"old", 1, 2}};
    // A good table is parsed first, so the test can see a refusal empty it.
    ASSERT_EQ(table.Parse(good.Build()), GptCheck::Ok);
    EXPECT_EQ(table.Parse(file), GetParam().check);
    EXPECT_TRUE(table.Entries().empty());
}

// The base image has two entries with one change applied; the lambdas capture nothing, which lets
// them convert to this function pointer.
GptImage With(void (*change)(GptImage &)) {
    GptImage image;
    image.partitions = {{"boot", 34, 100}, {"system", 101, 200}};
    change(image);
    return image;
}

// Cutting to 1024 + 255 leaves the second entry one byte short of 1280. Announcing 0xFFFFFFFF
// entries asks for about 2^39 bytes. Announcing 1 passes the length check but fails the CRC.
INSTANTIATE_TEST_SUITE_P(
    Files, GptTableRefusals,
    ::testing::Values(
        BadCase{"ShorterThanTwoSectors", With([](GptImage &) {}), 1023, GptCheck::TooShort},
        BadCase{"HeaderSize91", With([](GptImage &i) { i.headerSize = 91; }), 0, GptCheck::BadHeaderSize},
        BadCase{"HeaderSize513", With([](GptImage &i) { i.headerSize = 513; }), 0, GptCheck::BadHeaderSize},
        BadCase{"HeaderCrc", With([](GptImage &i) { i.headerCrcFlip = 1; }), 0, GptCheck::BadHeaderCrc},
        BadCase{"EntriesCrc", With([](GptImage &i) { i.entriesCrcFlip = 0x80000000u; }), 0,
                GptCheck::BadEntriesCrc},
        BadCase{"OneEntryMoreThanTheFile", With([](GptImage &i) { i.announced = 3; }), 0,
                GptCheck::EntriesBeyondFile},
        BadCase{"CutInTheLastEntry", With([](GptImage &) {}), 1024 + 255, GptCheck::EntriesBeyondFile},
        BadCase{"AllCountBits", With([](GptImage &i) { i.announced = 0xFFFFFFFF; }), 0,
                GptCheck::EntriesBeyondFile},
        BadCase{"FewerEntriesAnnounced", With([](GptImage &i) { i.announced = 1; }), 0,
                GptCheck::BadEntriesCrc}),
    [](const auto &info) { return info.param.name; });

TEST(GptTableTest, SignatureMustBeExact) {
    // XOR with 0x20 changes each letter's case and turns the space into a zero byte, one position
    // at a time.
    for (std::size_t at = 512; at < 520; ++at) {
        std::vector<std::uint8_t> file = With([](GptImage &) {}).Build();
        file[at] ^= 0x20;
        GptTable table;
        EXPECT_EQ(table.Parse(file), GptCheck::BadSignature) << at;
    }
}

TEST(GptTableTest, AFailingReaderIsReported) {
    const std::vector<std::uint8_t> file = With([](GptImage &) {}).Build();
    GptTable table;
    // The length promises bytes the reader cannot give: header, then entries.
    EXPECT_EQ(table.Read(file.size(), [](std::uint64_t, std::span<std::uint8_t>) { return false; }),
              GptCheck::ReadFailed);
    // Serves only reads that start before 1024, so the header read succeeds and the first entry
    // read fails.
    const ReadAt headOnly = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
        return offset < 1024 && ReadFromMemory(file)(offset, out);
    };
    EXPECT_EQ(table.Read(file.size(), headOnly), GptCheck::ReadFailed);
    // Still empty, because the second Read cleared the entries as it began.
    EXPECT_TRUE(table.Entries().empty());
}

} // namespace
} // namespace vrdn::formats
