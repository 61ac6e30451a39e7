/*
 * Reads the test helpers' output back through the real decoders, at offsets worked out by hand,
 * and checks PatternBytes values.
 */
#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>

namespace vrdn::flashimage::testing {
namespace {

// Views the string's bytes from offset onward. The offset must not exceed the size.
std::span<const std::uint8_t> View(const std::string &bytes, std::size_t offset = 0) {
    return {reinterpret_cast<const std::uint8_t *>(bytes.data()) + offset, bytes.size() - offset};
}

TEST(FlashImageBuilderTest, LaysOutHeaderAndRecords) {
    const std::string file = FlashImageBuilder(FileKind::Nucleus)
                                 .Words(2, 0)
                                 .Record(0, 0x10, 1, "abc", 0x10)
                                 .Record(0x10, 0x8, 0, PatternBytes(0x8, 1))
                                 .Bytes();
    // 15 header bytes, then 12 header bytes plus the data bytes for each record.
    ASSERT_EQ(file.size(), 15u + 12 + 0x10 + 12 + 0x8);
    const auto header = ImageFileHeader::Decode(View(file));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->Kind(), FileKind::Nucleus);
    EXPECT_EQ(header->NucleusRecordCount(), 2u);
    EXPECT_EQ(RecordHeader::Decode(View(file, 15)), (RecordHeader{0, 0x10, 1}));
    // The first record's data starts at 15 + 12 = 27.
    EXPECT_EQ(file.substr(27, 0x10), std::string("abc") + std::string(0x10 - 3, '\xFF'));
    EXPECT_EQ(RecordHeader::Decode(View(file, 27 + 0x10)), (RecordHeader{0x10, 0x8, 0}));
    // A cut inside the header keeps just the first 9 bytes.
    EXPECT_EQ(FlashImageBuilder(FileKind::Nucleus).Bytes(9).size(), 9u);
}

TEST(FlashImageBuilderTest, ShortRecordFileStepsByItsFirstRecordLength) {
    const std::string file = ShortRecordNucleusFile(2, 0x20, 1, 0x30);
    const auto header = ImageFileHeader::Decode(View(file));
    ASSERT_TRUE(header.has_value());
    const auto first = RecordHeader::Decode(View(file, ImageFileHeader::kSize));
    ASSERT_TRUE(first.has_value());
    const std::uint64_t winMobile = FirstWinMobileRecordOffset(header->NucleusRecordCount(), first->length);
    // 15 + 2 * (0x20 + 12) = 15 + 88 = 103.
    EXPECT_EQ(winMobile, 103u);
    const auto record = RecordHeader::Decode(View(file, winMobile));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->length, 0x30u);
    // The single WinMobile record ends the file: 103 + 12 + 0x30 = 163 bytes.
    EXPECT_EQ(file.size(), winMobile + 12 + 0x30);
}

TEST(FlashImagePatternTest, DependsOnPositionAndImage) {
    const std::string a = PatternBytes(300, 0);
    // Byte 1 of image 0 is 1 * 7 + 0.
    EXPECT_EQ(static_cast<unsigned char>(a[1]), 7u);
    EXPECT_EQ(static_cast<unsigned char>(a[37]), (37u * 7) & 0xFF);
    EXPECT_NE(PatternBytes(16, 1), PatternBytes(16, 2));
    // A pattern starting at index 5 continues the longer one exactly.
    EXPECT_EQ(PatternBytes(10, 3, 5), PatternBytes(15, 3).substr(5));
}

} // namespace
} // namespace vrdn::flashimage::testing
