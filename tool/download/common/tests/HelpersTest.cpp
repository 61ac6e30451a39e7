// Result texts, byte order and sums, and image data read from files.

#include <unistd.h>

#include <cstdio>

#include "DownloadTestFixture.h"
#include "sorvind/ByteHelpers.h"
#include "sorvind/ImageFile.h"
#include "sorvind/ToolResults.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace {

using sorvind_test::Bytes;

// Covers both ends of each range and codes in the gaps (2, 221, 229), beyond the table (240) and
// negative (-1).
TEST(ResultTextTest, CodesGiveTheirTextsAndOthersTheUnexpectedOne) {
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "OK"},
        {1, "Error"},
        {200, "Invalid argument"},
        {201, "File open error"},
        {205, "Internal error"},
        {209, "Invalid value"},
        {210, "COM port error"},
        {211, "Synchronization error"},
        {212, "Timeout"},
        {213, "Invalid image address"},
        {214, "Invalid IMEI - must be 14 digits"},
        {220, "Operation canceled"},
        {230, "Secure loader command ID invalid"},
        {238, "Secure loader command or response length error"},
        {239, "Secure loader file open error"},
        {221, "Unexpected result code returned"},
        {229, "Unexpected result code returned"},
        {240, "Unexpected result code returned"},
        {-1, "Unexpected result code returned"},
        {2, "Unexpected result code returned"},
    };
    for (const auto &c : cases) {
        // Streaming the code lets a failure show which case failed.
        EXPECT_STREQ(sorvind::TOOL_GetResultStr(c.code), c.text) << c.code;
    }
}

TEST(ByteHelpersTest, SumsAndSwaps) {
    const uint8_t wrap[] = {0xFF, 0x02};
    // 0xFF + 0x02 = 0x101, kept modulo 256 as 0x01; a zero length sums nothing and gives 0.
    EXPECT_EQ(sorvind::ByteSum8(wrap, 2), 0x01);
    EXPECT_EQ(sorvind::ByteSum8(wrap, 0), 0x00);
    EXPECT_EQ(sorvind::SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(sorvind::SwapBytes16(0x1122), 0x2211);
    Bytes block = {0x11, 0x22, 0x33, 0x44, 0x55};
    sorvind::SwapWords32(block.data(), block.size());
    // Only the first four bytes form a whole word and are reversed; the fifth is a tail and stays.
    EXPECT_EQ(block, (Bytes{0x44, 0x33, 0x22, 0x11, 0x55}));
}

class ImageFileTest : public sorvind_test::DownloadTest {};

TEST_F(ImageFileTest, SectorsAreReadInOrderAndAShortOneNamesTheFirstMissingByte) {
    FILE *file = std::fopen(WriteFile("img.bin", Bytes{1, 2, 3, 4, 5, 6, 7, 8}).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t buffer[6];
    // The first read takes bytes 1 to 5 and leaves three in the file.
    ASSERT_TRUE(sorvind::GetSector(file, buffer, 5));
    EXPECT_EQ(Bytes(buffer, buffer + 5), (Bytes{1, 2, 3, 4, 5}));
    std::memset(buffer, 0xEE, sizeof buffer);
    std::string printed;
    {
        vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
        EXPECT_FALSE(sorvind::GetSector(file, buffer, 5));
        printed = out.Text();
    }
    // The second read gets only 6, 7 and 8, so the first missing byte has index 3, which the
    // message names.
    EXPECT_EQ(printed, "\nERROR, fread failed(i = 3).");
    // Indexes 3 and 4 are cleared, while index 5 lies past count and keeps the 0xEE fill: only the
    // requested range is touched.
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{6, 7, 8, 0, 0, 0xEE})) << "missing bytes cleared";
    std::fclose(file);
}

TEST_F(ImageFileTest, StreamLengthKeepsThePosition) {
    FILE *file = std::fopen(WriteFile("img.bin", sorvind_test::Pattern(3000)).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 100, SEEK_SET);
    EXPECT_EQ(sorvind::GetStreamLength(file), 3000u);
    // The position set before the call is restored after the length is measured.
    EXPECT_EQ(std::ftell(file), 100);
    std::fclose(file);
    // A null stream gives 0.
    EXPECT_EQ(sorvind::GetStreamLength(nullptr), 0u);
}

} // namespace
