/*
 * Exercises the exported binary image calls: the size and version queries, writing and reading the
 * dependent image (type 2), the independent image (type 1) and the whole area (types 3 and 4), and
 * the numbered error results. Each written file is checked through little-endian 16-bit words: a
 * header word at offset 0 and a checksum word that makes the XOR of the covered words zero. The
 * read tests rely on TOOL_ReadBinary filling an in-memory image that a later TOOL_WriteBinary of
 * the same type emits, so within a test the read must come before the write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sorvind_sysparm.h"
#include "vrdn/testing/TempDir.h"

namespace {

using vrdn::testing::TempDir;

// Bytes are read without bounds checks, so at + 1 must lie inside bytes.
uint16_t Le16(const std::string &bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// A zero result shows the stored checksum word cancels all the others; for the dependent image
// 2955 words cover all 5910 bytes.
uint16_t XorWords(const std::string &bytes, std::size_t words) {
    uint16_t sum = 0;
    for (std::size_t w = 0; w < words; ++w) {
        sum ^= Le16(bytes, 2 * w);
    }
    return sum;
}

// Byte i is (7 * i + seed) mod 256, so seed 3 gives 3, 10, 17 and so on; different seeds make the
// two images differ, and a shifted byte shows up.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
    }
    return bytes;
}

TEST(BinaryImageApi, SizesAndVersion) {
    uint32_t independent = 0;
    uint16_t dependent = 0;
    uint16_t version = 0;
    // Both queries return 0 on success and fill their out parameters.
    EXPECT_EQ(TOOL_GetSysparmImgSize(&independent, &dependent), 0);
    EXPECT_EQ(independent, 72240u);
    EXPECT_EQ(dependent, 5910u);
    EXPECT_EQ(TOOL_GetSorvindVersion(&version), 0);
    EXPECT_EQ(version, 1);
}

TEST(BinaryImageApi, WrittenImagesCarryHeaderAndChecksum) {
    TempDir dir;
    const std::string dep = (dir / "dep.bin").string();
    const std::string ind = (dir / "ind.bin").string();
    const std::string all = (dir / "all.bin").string();
    ASSERT_EQ(TOOL_WriteBinary(2, dep.c_str()), 0);
    ASSERT_EQ(TOOL_WriteBinary(0x101, ind.c_str()), 0); // only the low 8 bits name the type
    ASSERT_EQ(TOOL_WriteBinary(4, all.c_str()), 0);
    const std::string depBytes = TempDir::ReadFile(dep);
    const std::string indBytes = TempDir::ReadFile(ind);
    ASSERT_EQ(depBytes.size(), 5910u);
    ASSERT_EQ(indBytes.size(), 72240u);
    // Only the size of the whole-area file is checked: 0x420000 is 4325376 bytes.
    EXPECT_EQ(std::filesystem::file_size(all), 0x420000u);
    // Header words differ by type: 1 for the dependent image, 26 for the independent one.
    EXPECT_EQ(Le16(depBytes, 0), 1);
    EXPECT_EQ(Le16(indBytes, 0), 26);
    EXPECT_EQ(XorWords(depBytes, 2955), 0);
    // 36119 words cover 72238 bytes, so the last word of the 72240-byte independent image lies
    // outside the sum.
    EXPECT_EQ(XorWords(indBytes, 36119), 0);
}

TEST(BinaryImageApi, ReadBackGivesTheSameImageAndLeavesTheOtherOneAlone) {
    TempDir dir;
    const std::string depPattern = Pattern(5910, 3);
    const std::string indPattern = Pattern(72240, 11);
    const auto depIn = dir.WriteFile("dep-in.bin", depPattern);
    const auto indIn = dir.WriteFile("ind-in.bin", indPattern);
    ASSERT_EQ(TOOL_ReadBinary(2, depIn.c_str()), 0);
    // The second read must not disturb the first: the dependent output written afterwards still
    // has to match its own pattern.
    ASSERT_EQ(TOOL_ReadBinary(1, indIn.c_str()), 0);
    const std::string depOut = (dir / "dep-out.bin").string();
    const std::string indOut = (dir / "ind-out.bin").string();
    ASSERT_EQ(TOOL_WriteBinary(2, depOut.c_str()), 0);
    ASSERT_EQ(TOOL_WriteBinary(1, indOut.c_str()), 0);
    std::string dep = TempDir::ReadFile(depOut);
    std::string ind = TempDir::ReadFile(indOut);
    // Header words and checksums are stamped again; every other byte is as read.
    for (std::size_t at : {std::size_t{0}, std::size_t{5908}}) {
        dep[at] = depPattern[at];
        dep[at + 1] = depPattern[at + 1];
    }
    // The independent checksum sits at 71654, well before the end, so the bytes after it are
    // compared as read.
    for (std::size_t at : {std::size_t{0}, std::size_t{71654}}) {
        ind[at] = indPattern[at];
        ind[at + 1] = indPattern[at + 1];
    }
    EXPECT_EQ(dep, depPattern);
    EXPECT_EQ(ind, indPattern);
}

TEST(BinaryImageApi, FailuresByCase) {
    TempDir dir;
    // 72239 bytes is one short of the independent size, which gives 203.
    const auto shortFile = dir.WriteFile("short.bin", std::string(72239, '\x11'));
    const auto anyFile = dir.WriteFile("any.bin", "abc");
    EXPECT_EQ(TOOL_ReadBinary(1, shortFile.c_str()), 203);
    // An unknown type on read returns 0, even though three bytes would be too short for either
    // image.
    EXPECT_EQ(TOOL_ReadBinary(9, anyFile.c_str()), 0);
    EXPECT_EQ(TOOL_ReadBinary(1, (dir / "missing.bin").c_str()), 201);
    EXPECT_EQ(TOOL_ReadBinary(1, nullptr), 200);
    EXPECT_EQ(TOOL_WriteBinary(1, nullptr), 200);
    EXPECT_EQ(TOOL_WriteBinary(1, (dir / "no-folder" / "x.bin").c_str()), 202);

    const std::string typeNine = (dir / "nine.bin").string();
    // The file already exists with zero bytes when 205 comes back, so the output is opened before
    // the type is rejected.
    EXPECT_EQ(TOOL_WriteBinary(9, typeNine.c_str()), 205);
    ASSERT_TRUE(std::filesystem::exists(typeNine));
    EXPECT_EQ(std::filesystem::file_size(typeNine), 0u);
}

// A short read leaves the image cleared and filled as far as the file went.
TEST(BinaryImageApi, ShortReadLeavesThePartClearedAndPartlyFilled) {
    TempDir dir;
    ASSERT_EQ(TOOL_ReadBinary(2, dir.WriteFile("full.bin", std::string(5910, '\x22')).c_str()), 0);
    ASSERT_EQ(TOOL_ReadBinary(2, dir.WriteFile("part.bin", std::string(100, '\x33')).c_str()), 203);
    const std::string out = (dir / "out.bin").string();
    ASSERT_EQ(TOOL_WriteBinary(2, out.c_str()), 0);
    const std::string bytes = TempDir::ReadFile(out);
    // Byte 50 comes from the short file; bytes 100 and 5000 would still be 0x22 from the full read
    // if the image had not been cleared first.
    EXPECT_EQ(bytes[50], '\x33');
    EXPECT_EQ(bytes[100], '\0');
    EXPECT_EQ(bytes[5000], '\0');
}

} // namespace
