/*
 * Checks that SparseImageWriter, the builder the reader tests use, lays out exact bytes: a 28-byte
 * header, then each chunk as a 12-byte header followed by its data, with counts, sizes and a CRC
 * filled in. It also checks the writer's own view of the expanded image, its block total and where
 * raw data lands. The setters that write deliberately malformed headers are checked too.
 */
#include "vrdn/formats/testing/SparseImageWriter.h"

#include <gtest/gtest.h>

#include "Bytes.h"

namespace vrdn::formats::testing {
namespace {

std::vector<std::uint8_t> AsBytes(const std::string &text) { return {text.begin(), text.end()}; }

// With block size 4, the RAW chunk holds 2 blocks and has total size 12 + 8 = 20. The header
// counts 2 + 3 + 1 = 6 blocks, 3 chunks and a zero checksum.
TEST(SparseImageWriterTest, LaysOutHeaderAndChunks) {
    const std::string image = SparseImageWriter(4).Raw("abcdefgh").DontCare(3).Fill(1, 0x11223344).Bytes();
    const auto expected = Bytes({
        0x3A, 0xFF, 0x26, 0xED, 1, 0, 0, 0, 28, 0, 12, 0, 4,    0,    0,    0,    6,   0,   0,   0,
        3,    0,    0,    0,    0, 0, 0, 0, // header
        0xC1, 0xCA, 0,    0,    2, 0, 0, 0, 20, 0, 0,  0, 'a',  'b',  'c',  'd',  'e', 'f', 'g', 'h', // RAW
        0xC3, 0xCA, 0,    0,    3, 0, 0, 0, 12, 0, 0,  0,                         // DONT_CARE
        0xC2, 0xCA, 0,    0,    1, 0, 0, 0, 16, 0, 0,  0, 0x44, 0x33, 0x22, 0x11, // FILL
    });
    EXPECT_EQ(AsBytes(image), expected);
}

TEST(SparseImageWriterTest, ExpandsEveryChunkKind) {
    SparseImageWriter writer(4);
    writer.Raw("abcd").DontCare(2).Fill(2, 0x64636261).Crc32(7).Chunk(0xCAC5, 1, "zz");
    // FILL repeats 0x64636261 little-endian as "abcd", and CRC32 adds nothing. The unknown chunk
    // expands to one zeroed block, and its "zz" is ignored.
    EXPECT_EQ(writer.Expanded(),
              std::string("abcd") + std::string(8, '\0') + "abcdabcd" + std::string(4, '\0'));
    // 1 + 2 + 2 + 0 + 1 blocks.
    EXPECT_EQ(writer.TotalBlocks(), 6u);
    const auto pieces = writer.RawPieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].flashOffset, 0u);
    EXPECT_EQ(pieces[0].data, "abcd");
}

TEST(SparseImageWriterTest, RawPiecesSitBehindTheGaps) {
    const auto pieces =
        SparseImageWriter(4).DontCare(1).Raw("abcd").Crc32(0).DontCare(2).Raw("efgh").RawPieces();
    ASSERT_EQ(pieces.size(), 2u);
    // Offsets count expanded bytes: 4 bytes of DONT_CARE before the first piece, then 4 + 4 + 8 =
    // 16 before the second.
    EXPECT_EQ(pieces[0].flashOffset, 4u);
    EXPECT_EQ(pieces[1].flashOffset, 16u);
    EXPECT_EQ(pieces[1].data, "efgh");
}

TEST(SparseImageWriterTest, ChecksumChunkCoversTheExpandedImageSoFar) {
    // CRC-32 of "123456789" is 0xCBF43926.
    const std::string image = SparseImageWriter(9).Raw("123456789").Crc32().Bytes();
    EXPECT_EQ(AsBytes(image.substr(image.size() - 4)), Bytes({0x26, 0x39, 0xF4, 0xCB}));
    // The CRC chunk has 0 blocks and total size 12 + 4.
    EXPECT_EQ(AsBytes(image.substr(image.size() - 16, 12)),
              Bytes({0xC4, 0xCA, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}));
}

TEST(SparseImageWriterTest, MalformedHeaders) {
    const std::string image = SparseImageWriter(8)
                                  .Version(2, 5)
                                  .HeaderSizes(32, 16)
                                  .ImageChecksum(0xA0B0C0D0)
                                  .AnnouncedChunks(9)
                                  .DontCare(1)
                                  .Bytes();
    ASSERT_EQ(image.size(), 32u + 16u);
    EXPECT_EQ(AsBytes(image.substr(4, 8)), Bytes({2, 0, 5, 0, 32, 0, 16, 0}));
    // The last four bytes are the zeros that pad the header from 28 to 32 bytes.
    EXPECT_EQ(AsBytes(image.substr(20, 12)), Bytes({9, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, 0, 0, 0, 0}));
    // Padded chunk header, its total size counting the padding.
    EXPECT_EQ(AsBytes(image.substr(32)), Bytes({0xC3, 0xCA, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}));
    // substr(28) skips the default header. The given total size 99 is written as it is, whatever
    // the data holds.
    const std::string chunk = SparseImageWriter(8).Chunk(0xCAC1, 5, "ab", 99).Bytes().substr(28);
    EXPECT_EQ(AsBytes(chunk), Bytes({0xC1, 0xCA, 0, 0, 5, 0, 0, 0, 99, 0, 0, 0, 'a', 'b'}));
}

} // namespace
} // namespace vrdn::formats::testing
