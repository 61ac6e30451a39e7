/*
 * Checks the byte-level decoding of sparse image headers. SparseHeader and SparseChunkHeader each
 * Parse little-endian bytes into fields and return a check value naming a rejected field, and
 * Encode writes the same bytes back. The chunk header derives its expanded and data lengths from
 * its type and block count alone. Parse fills the fields even when the check fails, and input
 * shorter than a header gives TooShort.
 */
#include "vrdn/formats/SparseImage.h"

#include <gtest/gtest.h>

#include "Bytes.h"

namespace vrdn::formats {
namespace {

// magic, version 1.0, sizes 28 and 12, 4096-byte blocks, 10 blocks, 3 chunks, checksum.
std::vector<std::uint8_t> GoodHeader() {
    return Bytes({0x3A, 0xFF, 0x26, 0xED, 0x01, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x0C, 0x00, 0x00, 0x10,
                  0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12});
}

TEST(SparseHeaderTest, DecodesEveryField) {
    SparseHeader header;
    ASSERT_EQ(SparseHeader::Parse(GoodHeader(), header), SparseHeaderCheck::Ok);
    EXPECT_EQ(header.magic, 0xED26FF3Au);
    EXPECT_EQ(header.majorVersion, 1u);
    EXPECT_EQ(header.minorVersion, 0u);
    EXPECT_EQ(header.headerSize, 28u);
    EXPECT_EQ(header.chunkHeaderSize, 12u);
    EXPECT_EQ(header.blockSize, 4096u);
    EXPECT_EQ(header.totalBlocks, 10u);
    EXPECT_EQ(header.totalChunks, 3u);
    EXPECT_EQ(header.imageChecksum, 0x12345678u);
    // Re-encoding the parsed header must give back the original 28 bytes exactly.
    EXPECT_EQ(AsVector(header.Encode()), GoodHeader());
}

struct HeaderCase {
    const char *name;
    std::size_t at; // byte to change
    std::uint8_t value;
    SparseHeaderCheck check;
};

void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

class SparseHeaderCheckTest : public ::testing::TestWithParam<HeaderCase> {};

// Each case changes one byte of the good header. Byte 3 is the magic's top byte, 4 and 5 the major
// version, 6 the minor, 8 the header size, 10 the chunk header size and 12 the block size.
TEST_P(SparseHeaderCheckTest, NamesTheWrongField) {
    std::vector<std::uint8_t> bytes = GoodHeader();
    bytes[GetParam().at] = GetParam().value;
    SparseHeader header;
    EXPECT_EQ(SparseHeader::Parse(bytes, header), GetParam().check);
    // The fields are there for the caller's message.
    EXPECT_EQ(header.Encode()[GetParam().at], GetParam().value);
}

// Setting byte 5 makes the major 0x0101, which is rejected just like 2. The block size case gives
// 0x1001, or 4097, which is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Fields, SparseHeaderCheckTest,
    ::testing::Values(HeaderCase{"Magic", 3, 0xEE, SparseHeaderCheck::BadMagic},
                      HeaderCase{"MajorTwo", 4, 0x02, SparseHeaderCheck::BadMajorVersion},
                      HeaderCase{"MajorHighByte", 5, 0x01, SparseHeaderCheck::BadMajorVersion},
                      HeaderCase{"MinorIsNotChecked", 6, 0x07, SparseHeaderCheck::Ok},
                      HeaderCase{"HeaderOf32", 8, 0x20, SparseHeaderCheck::BadHeaderSize},
                      HeaderCase{"ChunkHeaderOf16", 10, 0x10, SparseHeaderCheck::BadChunkHeaderSize},
                      HeaderCase{"BlockSizeIsNotChecked", 12, 0x01, SparseHeaderCheck::Ok}));

TEST(SparseHeaderTest, NeedsTwentyEightBytes) {
    const std::vector<std::uint8_t> bytes = GoodHeader();
    SparseHeader header;
    EXPECT_EQ(SparseHeader::Parse(std::span(bytes.data(), 27), header), SparseHeaderCheck::TooShort);
    EXPECT_EQ(SparseHeader::Parse({}, header), SparseHeaderCheck::TooShort);
}

// Four bytes are enough and longer input passes. The magic must be stored low byte first, so the
// reversed bytes fail.
TEST(SparseHeaderTest, MagicNeedsFourBytes) {
    EXPECT_TRUE(HasSparseMagic(Bytes({0x3A, 0xFF, 0x26, 0xED})));
    EXPECT_TRUE(HasSparseMagic(GoodHeader()));
    EXPECT_FALSE(HasSparseMagic(Bytes({0x3A, 0xFF, 0x26})));
    EXPECT_FALSE(HasSparseMagic(Bytes({0xED, 0x26, 0xFF, 0x3A})));
}

TEST(SparseChunkHeaderTest, DecodesAndEncodes) {
    // Type 0xCAC1 comes from the bytes C1 CA. The reserved value 0x1234 is kept and encoded back
    // unchanged, and the last parse shows that 11 bytes are one short of a chunk header.
    const auto bytes = Bytes({0xC1, 0xCA, 0x34, 0x12, 0x02, 0x00, 0x00, 0x00, 0x0C, 0x20, 0x00, 0x00});
    SparseChunkHeader chunk;
    ASSERT_EQ(SparseChunkHeader::Parse(bytes, chunk), SparseChunkCheck::Ok);
    EXPECT_EQ(chunk.Type(), SparseChunkType::Raw);
    EXPECT_EQ(chunk.reserved, 0x1234u);
    EXPECT_EQ(chunk.blocks, 2u);
    EXPECT_EQ(chunk.totalSize, 0x200Cu);
    EXPECT_EQ(AsVector(chunk.Encode()), bytes);
    EXPECT_EQ(SparseChunkHeader::Parse(std::span(bytes.data(), 11), chunk), SparseChunkCheck::TooShort);
}

struct ChunkCase {
    std::uint16_t type;
    SparseChunkCheck check;
    std::uint64_t expanded; // of 3 blocks of 512 bytes
    std::uint64_t data;
};

class SparseChunkTypeTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(SparseChunkTypeTest, LengthsFollowTheType) {
    // Only the type (bytes 0 and 1) and the block count (3) are set. The total size of 0xFF
    // matches none of these types, which shows that the lengths ignore it.
    std::array<std::uint8_t, 12> bytes{};
    bytes[0] = static_cast<std::uint8_t>(GetParam().type);
    bytes[1] = static_cast<std::uint8_t>(GetParam().type >> 8);
    bytes[4] = 3;
    bytes[8] = 0xFF; // a wrong total size changes nothing
    SparseChunkHeader chunk;
    EXPECT_EQ(SparseChunkHeader::Parse(bytes, chunk), GetParam().check);
    if (GetParam().check == SparseChunkCheck::Ok) {
        EXPECT_EQ(chunk.ExpandedLength(512), GetParam().expanded);
        EXPECT_EQ(chunk.DataLength(512), GetParam().data);
    }
}

// With 3 blocks of 512, RAW expands to 1536 and carries all of it, and FILL expands to 1536 from a
// 4-byte value. DONT_CARE carries nothing, and CRC32 expands to nothing but carries 4 bytes. The
// byte-swapped 0xC1CA is unknown, as are 0xCAC0 and 0xCAC5.
INSTANTIATE_TEST_SUITE_P(Types, SparseChunkTypeTest,
                         ::testing::Values(ChunkCase{0xCAC1, SparseChunkCheck::Ok, 1536, 1536},
                                           ChunkCase{0xCAC2, SparseChunkCheck::Ok, 1536, 4},
                                           ChunkCase{0xCAC3, SparseChunkCheck::Ok, 1536, 0},
                                           ChunkCase{0xCAC4, SparseChunkCheck::Ok, 0, 4},
                                           ChunkCase{0xCAC0, SparseChunkCheck::UnknownType, 0, 0},
                                           ChunkCase{0xCAC5, SparseChunkCheck::UnknownType, 0, 0},
                                           ChunkCase{0xC1CA, SparseChunkCheck::UnknownType, 0, 0}));

TEST(SparseChunkHeaderTest, RawLengthDoesNotWrapAtThirtyTwoBits) {
    SparseChunkHeader chunk;
    chunk.type = 0xCAC1;
    chunk.blocks = 0x100001;
    // 0x100001 × 4096 = 0x100001000, which is past 32 bits. The second check uses the largest
    // 32-bit block size, so the product must be taken in 64 bits.
    EXPECT_EQ(chunk.ExpandedLength(4096), 0x100001000ull);
    EXPECT_EQ(chunk.DataLength(0xFFFFFFFFu), 0x100001ull * 0xFFFFFFFFull);
}

} // namespace
} // namespace vrdn::formats
