// The gpt.bin reader: CRC-32, bounds, names and entries.

#include "GptFile.h"
#include "PartitionFixture.h"
#include "vrdn/formats/Crc32.h"

namespace kestrant_test {
namespace {

using GptTable = kestrant::GptFile;
using vrdn::formats::Crc32;

// 0xCBF43926 is the standard CRC-32 check value of "123456789". The 1000-byte run is compared with
// the fixture's bitwise CRC.
TEST(GptCrc32, MatchesTheStandardCheckValueAndABitwiseCrc) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t *>(check.data()), check.size()), 0xCBF43926u);
    const std::string bytes = Bytes(1000, 3);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    EXPECT_EQ(Crc32(data, bytes.size()), BitwiseCrc32(bytes));
    // A run can be continued.
    EXPECT_EQ(Crc32(data + 400, 600, Crc32(data, 400)), BitwiseCrc32(bytes));
}

// The 40-character name comes back cut to 31. FileLength is 1024 + 3 × 128 = 1408: the entries
// begin at byte 1024 and take 128 bytes each.
TEST(GptTableRead, EntriesWithTheirNamesAndSectors) {
    vrdn::testing::TempDir dir;
    GptImage gpt;
    gpt.partitions = {{"boot", 0x22, 0x2021}, {std::string(40, 'n'), 1, 2}, {"", 0, 0}};
    const std::string path = dir.WriteFile("gpt.bin", gpt.Bytes()).string();
    GptTable table;
    ASSERT_TRUE(table.Read(path));
    ASSERT_EQ(table.Entries().size(), 3u);
    EXPECT_EQ(table.Entries()[0].name, "boot");
    EXPECT_EQ(table.Entries()[0].firstLba, 0x22u);
    EXPECT_EQ(table.Entries()[0].lastLba, 0x2021u);
    EXPECT_EQ(table.Entries()[1].name, std::string(31, 'n')) << "at most 31 characters";
    EXPECT_EQ(table.Entries()[2].name, "");
    EXPECT_EQ(table.FileLength(), 1024u + 3 * 128);
}

// The name field sits 56 bytes into an entry as 2-byte little-endian units. Offset 3 is the high
// byte of the second unit and offsets 4–5 are the third unit.
TEST(GptTableRead, TheLowByteOfEachUnitUpToAZeroLowByte) {
    vrdn::testing::TempDir dir;
    GptImage gpt;
    gpt.partitions = {{"abc", 1, 1}};
    std::string bytes = gpt.Bytes();
    // "a", U+0162 and U+0100: the second unit keeps 0x62 ('b'), the third ends the name.
    bytes[1024 + 56 + 3] = 0x01;
    bytes[1024 + 56 + 4] = 0x00;
    bytes[1024 + 56 + 5] = 0x01;
    std::string entries = bytes.substr(1024);
    // The entry array's CRC at header offset 88 is redone first. The header CRC field at offset 16
    // is zeroed before the 92-byte header CRC is computed, because that CRC covers the field as
    // zero.
    PutLe32(bytes, 512 + 88, BitwiseCrc32(entries));
    PutLe32(bytes, 512 + 16, 0);
    PutLe32(bytes, 512 + 16, BitwiseCrc32(bytes.substr(512, 92)));
    GptTable table;
    ASSERT_TRUE(table.Read(dir.WriteFile("gpt.bin", bytes).string()));
    EXPECT_EQ(table.Entries()[0].name, "ab");
}

struct BrokenGpt {
    const char *what;
    GptImage gpt;
};

class GptTableRefuses : public ::testing::TestWithParam<BrokenGpt> {};

// A refused read leaves no entries behind.
TEST_P(GptTableRefuses, DamagedOrOutOfBounds) {
    vrdn::testing::TempDir dir;
    GptTable table;
    EXPECT_FALSE(table.Read(dir.WriteFile("gpt.bin", GetParam().gpt.Bytes()).string()));
    EXPECT_TRUE(table.Entries().empty());
}

// Builds a valid two-entry table and then applies one change. "boot" with last = first − 1 is an
// empty range that the reader still accepts.
GptImage With(void (*change)(GptImage &)) {
    GptImage gpt;
    gpt.partitions = {{"boot", 0x22, 0x21}, {"system", 0x100, 0x1FF}};
    change(gpt);
    return gpt;
}

// "short file" keeps only one of the two entries, "no head" cuts into the header at 600 bytes, and
// "count one more" announces 3 for 2 entries. Header sizes 0, 91 and 600 are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GptTableRefuses,
    ::testing::Values(BrokenGpt{"signature", With([](GptImage &g) { g.wrongSignature = true; })},
                      BrokenGpt{"header CRC", With([](GptImage &g) { g.wrongHeaderCrc = true; })},
                      BrokenGpt{"entry CRC", With([](GptImage &g) { g.wrongEntryCrc = true; })},
                      BrokenGpt{"short file", With([](GptImage &g) { g.cutTo = 1024 + 128; })},
                      BrokenGpt{"no head", With([](GptImage &g) { g.cutTo = 600; })},
                      BrokenGpt{"count 0xFFFFFFFF", With([](GptImage &g) { g.announcedCount = 0xFFFFFFFF; })},
                      BrokenGpt{"count one more", With([](GptImage &g) { g.announcedCount = 3; })},
                      BrokenGpt{"header size 0", With([](GptImage &g) { g.headerSize = 0; })},
                      BrokenGpt{"header size 91", With([](GptImage &g) { g.headerSize = 91; })},
                      BrokenGpt{"header size 600", With([](GptImage &g) { g.headerSize = 600; })}),
    [](const ::testing::TestParamInfo<BrokenGpt> &info) {
        // gtest parameter names allow only letters, digits and '_'. Any other character becomes
        // '_', so "header CRC" turns into "header_CRC".
        std::string name = info.param.what;
        for (char &c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Both a missing file and a folder given as the file fail to read.
TEST(GptTableRead, MissingFileOrFolder) {
    vrdn::testing::TempDir dir;
    GptTable table;
    EXPECT_FALSE(table.Read((dir / "none.bin").string()));
    EXPECT_FALSE(table.Read(dir.Path().string()));
}

} // namespace
} // namespace kestrant_test
