/*
 * Tests the boot-loader variant's DownloadImageNoOpen against a simulated boot-ROM phone. An image
 * with an eight-byte header lands at the header's address, and one without lands at the address
 * given. Failures return their codes, print the closing message where the file or phone fails, and
 * leave the port closed. The fixture shortens timeouts and selects the boot-loader variant before
 * each test body runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DownloadTestFixture.h"
#include "legacy/BootLoaderDownload.h"
#include "legacy/LegacySettings.h"
#include "phonesim/BootRomV1Phone.h"
#include "sorvind/ComPort.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/DescriptorCapture.h"

using vrdn::phonesim::BootRomV1Phone;

namespace {

class BootLoaderDownloadTest : public sorvind_test::DownloadTest {
protected:
    BootLoaderDownloadTest() {
        vrdn::platform::testing::SetTimeoutDivisor(20); // units of 50 ms
        // Set in the constructor, so every test runs with the boot-loader variant's timeout units
        // and trace level.
        legacy::UseVariant(legacy::kBootLoaderVariant);
    }
};

void NoProgress(int) {}

// Builds a phone behaviour from its not-ready answer count, a single sector size, and the answer
// to the address step, which defaults to 0x26.
BootRomV1Phone::Behaviour PhoneThat(unsigned notReadyAnswers, uint32_t sectorSize,
                                    uint8_t addressAnswer = 0x26) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.notReadyAnswers = notReadyAnswers;
    behaviour.sectorSizes = {sectorSize};
    behaviour.addressAnswer = addressAnswer;
    return behaviour;
}

} // namespace

TEST_F(BootLoaderDownloadTest, BootHeaderGivesAddressAndLengthAndTheDataFollows) {
    auto phone = std::make_shared<BootRomV1Phone>(PhoneThat(0, 0x100));
    auto &pty = Phone(4, phone);
    const auto data = sorvind_test::Pattern(0x200, 3);
    // Two big-endian words: address 0x10 and length 0x200. The data lands at 0x10 even though
    // 0x999 is passed.
    sorvind_test::Bytes image = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00};
    image.insert(image.end(), data.begin(), data.end());
    ComPortRecord record = Record("COM4", 0x88);

    EXPECT_EQ(
        legacy::DownloadImageNoOpen(WriteFile("boot.bin", image).c_str(), &record, 0x999, NoProgress, true),
        0);

    EXPECT_EQ(phone->Memory()->ImageAt(0x10), data);
    EXPECT_TRUE(pty.Record().Violations().empty());
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
}

TEST_F(BootLoaderDownloadTest, WithoutHeaderTheWholeFileGoesToTheAddress) {
    // The phone answers not-ready once, and 0x40-byte sectors split the 0x90-byte image into two
    // full sectors and a partial one.
    auto phone = std::make_shared<BootRomV1Phone>(PhoneThat(1, 0x40));
    auto &pty = Phone(4, phone);
    const auto image = sorvind_test::Pattern(0x90, 5);
    ComPortRecord record = Record("COM4", 0x8B);

    EXPECT_EQ(legacy::DownloadImageNoOpen(WriteFile("flash.bin", image).c_str(), &record, 0x1000, NoProgress,
                                          false),
              0);

    EXPECT_EQ(phone->Memory()->ImageAt(0x1000), image);
    EXPECT_TRUE(pty.Record().Violations().empty());
}

TEST_F(BootLoaderDownloadTest, FailuresCloseThePortAndSayWhy) {
    // An address answer of 0x2B instead of 0x26 makes the third case fail with 213.
    auto phone = std::make_shared<BootRomV1Phone>(PhoneThat(0, 0x100, 0x2B));
    Phone(4, phone);
    const std::string image = WriteFile("flash.bin", sorvind_test::Pattern(16));
    struct Case {
        const char *image;
        uint8_t code;
        int result;
        std::string out;
    };
    // Speed code 0x8C fails with 209 and prints nothing; a missing file gives 201 and a wrong
    // address answer gives 213, each followed by the closing message.
    const Case cases[] = {
        {image.c_str(), 0x8C, 209, ""},
        {"missing.bin", 0x88, 201, "\n\nImage download error: Closing ComPort\n"},
        {image.c_str(), 0x88, 213, "\n\nImage download error: Closing ComPort\n"},
    };
    for (const Case &c : cases) {
        ComPortRecord record = Record("COM4", c.code);
        std::string out;
        {
            // Captures descriptor 1 so the printed text can be compared exactly.
            vrdn::testing::DescriptorCapture capture(1);
            EXPECT_EQ(legacy::DownloadImageNoOpen(c.image, &record, 0x1000, NoProgress, false), c.result);
            out = capture.Text();
        }
        EXPECT_EQ(out, c.out);
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    }
}
