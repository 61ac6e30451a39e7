/*
 * Tests the flash image file header and the record header. The file header is 15 bytes: a
 * seven-byte signature, then two little-endian 32-bit words. Encode and Decode round-trip for each
 * named kind, and Decode needs at least 15 bytes. An unknown signature decodes as Raw and
 * re-encodes to the same bytes. The tests also check where the first WinMobile record starts and
 * the 12-byte record header with its end-record rule.
 */
#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"

#include <gtest/gtest.h>

#include <vector>

namespace vrdn::flashimage {
namespace {

// Truncates each int to a byte, so character literals and hex values can share one expected list.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

TEST(FlashImageFileHeaderTest, EncodesSignatureThenLittleEndianWords) {
    // Nucleus writes its signature, then word1 as 01 02 03 04 and word2 as D0 C0 B0 A0, lowest
    // byte first.
    const auto bytes = ImageFileHeader::Make(FileKind::Nucleus, 0x04030201, 0xA0B0C0D0).Encode();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              Bytes({'B', '1', '0', '0', 'F', 'F', '\n', 0x01, 0x02, 0x03, 0x04, 0xD0, 0xC0, 0xB0, 0xA0}));
}

TEST(FlashImageFileHeaderTest, RoundTripsEveryKindAndExtremeWords) {
    for (FileKind kind : {FileKind::WinMobile, FileKind::Nucleus, FileKind::NucleusFfs}) {
        // Zero, one, the top bit and all ones, each paired with its complement, so both words
        // reach both extremes.
        for (std::uint32_t word : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
            const ImageFileHeader header = ImageFileHeader::Make(kind, word, ~word);
            const auto bytes = header.Encode();
            const auto decoded = ImageFileHeader::Decode(bytes);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->Kind(), kind);
            EXPECT_EQ(decoded->signature, header.signature);
            EXPECT_EQ(decoded->word1, word);
            EXPECT_EQ(decoded->word2, ~word);
        }
    }
}

TEST(FlashImageFileHeaderTest, DecodeNeedsFifteenBytes) {
    const auto full = ImageFileHeader::Make(FileKind::WinMobile, 0x1000, 0x20).Encode();
    // Every prefix of 0 to 14 bytes must fail.
    for (std::size_t size = 0; size < ImageFileHeader::kSize; ++size) {
        EXPECT_FALSE(ImageFileHeader::Decode(std::span<const std::uint8_t>(full.data(), size)).has_value())
            << size;
    }
    // A longer buffer decodes from its start.
    std::vector<std::uint8_t> longer(full.begin(), full.end());
    longer.push_back(0x55);
    const auto decoded = ImageFileHeader::Decode(longer);
    ASSERT_TRUE(decoded.has_value());
    // ImageStart reads word1 and ImageLength reads word2.
    EXPECT_EQ(decoded->ImageStart(), 0x1000u);
    EXPECT_EQ(decoded->ImageLength(), 0x20u);
}

TEST(FlashImageFileHeaderTest, KeepsAForeignSignatureAsRaw) {
    // The seventh byte is 'X' instead of a line feed; the words are 5 and 6.
    auto bytes = Bytes({'B', '1', '0', '0', 'F', 'F', 'X', 5, 0, 0, 0, 6, 0, 0, 0});
    const auto decoded = ImageFileHeader::Decode(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->Kind(), FileKind::Raw);
    // NucleusRecordCount reads word1 and WinMobileRecordCount reads word2.
    EXPECT_EQ(decoded->NucleusRecordCount(), 5u);
    EXPECT_EQ(decoded->WinMobileRecordCount(), 6u);
    const auto again = decoded->Encode();
    // Raw keeps the foreign signature bytes, so encoding again reproduces the input.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
}

TEST(FlashImageFileHeaderTest, FirstWinMobileRecordLiesBehindAllNucleusRecords) {
    // 15 + 2 x (0x20 + 12) = 15 + 2 x 44 = 103: each Nucleus record is its length plus a 12-byte
    // record header.
    EXPECT_EQ(FirstWinMobileRecordOffset(2, 0x20), 103u);
    EXPECT_EQ(FirstWinMobileRecordOffset(0, 0x4000), 15u);
    // Large counts do not wrap at 32 bits.
    EXPECT_EQ(FirstWinMobileRecordOffset(0x10000, 0x40000), 15u + 0x10000ull * 0x4000Cull);
}

TEST(FlashImageRecordHeaderTest, RoundTripsLittleEndianWords) {
    // Three words, each stored as four little-endian bytes, 12 bytes in all.
    const RecordHeader header{0x00C0FFEE, 0x4000, 0x80000001};
    const auto bytes = header.Encode();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              Bytes({0xEE, 0xFF, 0xC0, 0x00, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80}));
    EXPECT_EQ(RecordHeader::Decode(bytes), header);
    // One byte short of a record header gives nothing.
    EXPECT_FALSE(RecordHeader::Decode(std::span<const std::uint8_t>(bytes.data(), 11)).has_value());
}

TEST(FlashImageRecordHeaderTest, EndRecordIsAddressAndThirdWordZero) {
    // An end record needs the first and third words zero; the second word is not looked at.
    EXPECT_TRUE((RecordHeader{0, 0, 0}.IsEndRecord()));
    EXPECT_TRUE((RecordHeader{0, 0x4100, 0}.IsEndRecord())); // its length means nothing
    EXPECT_FALSE((RecordHeader{0, 0, 1}.IsEndRecord()));
    EXPECT_FALSE((RecordHeader{0x1000, 0, 0}.IsEndRecord()));
}

} // namespace
} // namespace vrdn::flashimage
