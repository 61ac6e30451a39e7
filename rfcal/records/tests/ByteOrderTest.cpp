/*
 * Tests the ByteOrder helpers. The reversed copy and store tests run over widths 1 to 5, 0 and -1,
 * and check that no byte outside the field changes. The little-endian tests read and write at each
 * width, and the bounds tests check that out-of-range fields are refused.
 */
#include "rfcal/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace rfcal {
namespace {

// width is what is passed to the helper, and expectedField is the record bytes that must result
// from the copy.
struct ReversalCase {
    int width;
    std::vector<std::uint8_t> expectedField; // the field after copying image bytes 10 20 30 40 50
};

class RfcalByteOrderReversal : public ::testing::TestWithParam<ReversalCase> {};

TEST_P(RfcalByteOrderReversal, CopyReversesTheWidthAtTheFieldsDistance) {
    const ReversalCase &c = GetParam();
    // The field sits 2 bytes from the record base, so the copy reads image bytes starting at
    // image[2], the 0x10.
    const std::array<std::uint8_t, 8> image{0xEE, 0xEE, 0x10, 0x20, 0x30, 0x40, 0x50, 0xEE};
    std::array<std::uint8_t, 8> record{};
    record.fill(0x77);
    CopyFieldReversed(record.data() + 2, record.data(), image.data(), c.width);

    std::vector<std::uint8_t> field(record.begin() + 2,
                                    record.begin() + 2 + static_cast<int>(c.expectedField.size()));
    EXPECT_EQ(field, c.expectedField);
    // Nothing outside the field moves.
    EXPECT_EQ(record[0], 0x77);
    EXPECT_EQ(record[1], 0x77);
    // For width 0 or -1 the check starts at byte 2, so the whole tail must be untouched.
    for (std::size_t i = 2 + static_cast<std::size_t>(c.width > 0 ? c.width : 0); i < record.size(); ++i) {
        EXPECT_EQ(record[i], 0x77) << "byte " << i;
    }
}

TEST_P(RfcalByteOrderReversal, StoreIsTheMirrorOfCopy) {
    const ReversalCase &c = GetParam();
    std::array<std::uint8_t, 8> record{};
    record.fill(0x77);
    std::copy(c.expectedField.begin(), c.expectedField.end(), record.begin() + 2);
    std::array<std::uint8_t, 8> image{};
    image.fill(0xEE);
    StoreFieldReversed(record.data() + 2, record.data(), image.data(), c.width);

    // Storing the reversed field must bring back the image's original byte order.
    const std::array<std::uint8_t, 5> original{0x10, 0x20, 0x30, 0x40, 0x50};
    for (int i = 0; i < c.width; ++i) {
        EXPECT_EQ(image[2 + static_cast<std::size_t>(i)], original[static_cast<std::size_t>(i)]);
    }
    for (std::size_t i = 2 + static_cast<std::size_t>(c.width > 0 ? c.width : 0); i < image.size(); ++i) {
        EXPECT_EQ(image[i], 0xEE) << "byte " << i;
    }
    EXPECT_EQ(image[0], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Widths, RfcalByteOrderReversal,
                         ::testing::Values(ReversalCase{1, {0x10}}, ReversalCase{2, {0x20, 0x10}},
                                           ReversalCase{4, {0x40, 0x30, 0x20, 0x10}},
                                           ReversalCase{3, {0x30, 0x20, 0x10}},
                                           ReversalCase{5, {0x50, 0x40, 0x30, 0x20, 0x10}},
                                           ReversalCase{0, {}}, ReversalCase{-1, {}}));

TEST(RfcalByteOrder, LittleEndianFieldsReadAndWriteAtTheirWidth) {
    std::array<std::uint8_t, 8> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(ReadLittle(bytes, 1, 1), 0x02u);
    EXPECT_EQ(ReadLittle(bytes, 2, 2), 0x0403u);
    EXPECT_EQ(ReadLittle(bytes, 4, 4), 0x08070605u);

    WriteLittle(bytes, 0, 2, 0xFFFF1234u); // only the low two bytes are stored
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 0x03);
}

TEST(RfcalByteOrder, FieldsOutsideTheRecordAreRefused) {
    std::array<std::uint8_t, 4> bytes{};
    // Offset 2 plus width 4 ends past the 4-byte buffer.
    EXPECT_THROW(ReadLittle(bytes, 2, 4), std::logic_error);
    // Offset 4 is one past the last byte.
    EXPECT_THROW(WriteLittle(bytes, 4, 1, 0), std::logic_error);
    // A width of 3 is refused even though bytes 0 to 2 fit.
    EXPECT_THROW(ReadLittle(bytes, 0, 3), std::logic_error);
}

} // namespace
} // namespace rfcal
