/*
 * Tests TOOL_USBDownloadImageEx and SendSpeedCommand against simulated phones. These are a
 * USB-code phone that records transfers, records, erases and memory, a scripted responder for the
 * mode byte, and a port that only records bytes. The Download helper writes the image to a file,
 * runs the download on COM6 with speed code 0x8B, keeps the captured standard output in out_, and
 * checks the port ended closed. The cases cover plain images, small-page WinMobile records with
 * either start command, records shorter than a page, mode-change traces, refused images and the
 * speed packet.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DownloadTestFixture.h"
#include "TestImages.h"
#include "legacy/LegacySettings.h"
#include "legacy/OlderUsbDownload.h"
#include "phonesim/ScriptResponder.h"
#include "phonesim/UsbCodePhone.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"
#include "vrdn/platform/debug.h"
#include "vrdn/testing/DescriptorCapture.h"

using vrdn::console::testing::WinMobileImage;
using vrdn::phonesim::ScriptResponder;
using vrdn::phonesim::UsbCodePhone;

namespace {

class OlderUsbDownloadTest : public sorvind_test::DownloadTest {
protected:
    // Runs the older download by file type and keeps what it printed.
    int Download(const sorvind_test::Bytes &image, uint32_t address, uint8_t startFlag) {
        ComPortRecord record = Record("COM6", 0x8B);
        const std::string path = WriteFile("image.bin", image);
        vrdn::testing::DescriptorCapture capture(1);
        const int result =
            legacy::TOOL_USBDownloadImageEx(path.c_str(), &record, address, nullptr, startFlag);
        out_ = capture.Text();
        EXPECT_FALSE(sorvind::IsComPortOpen(&record));
        return result;
    }
    std::string out_;
};

uint32_t Le32(const std::vector<uint8_t> &bytes, size_t at) {
    // Reads a little-endian word; the top byte is widened first so its shift by 24 stays unsigned.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

void NoProgress(int) {}

void PutLe32(std::vector<uint8_t> &bytes, uint32_t value) {
    // Appends the value low byte first.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// A WinMobile image of two records of 0x1000 bytes, back to back from
// 0x80001000, then the closing record.
std::vector<uint8_t> TwoShortRecords() {
    // The seven-byte marker plus two words make the 15-byte header the download skips.
    std::vector<uint8_t> file = {'B', '0', '0', '0', 'F', 'F', '\n'};
    PutLe32(file, 0x80001000);
    PutLe32(file, 0x2000);
    // Each record is an address, a length, the byte sum and the data, which is 12 header bytes
    // plus 0x1000 data.
    for (uint32_t index = 0; index < 2; ++index) {
        const auto data = sorvind_test::Pattern(0x1000, static_cast<uint8_t>(30 + index));
        uint32_t sum = 0;
        for (uint8_t byte : data) {
            sum += byte;
        }
        PutLe32(file, 0x80001000 + 0x1000 * index);
        PutLe32(file, 0x1000);
        PutLe32(file, sum);
        file.insert(file.end(), data.begin(), data.end());
    }
    // Three zero words end the image.
    for (int i = 0; i < 3; ++i) {
        PutLe32(file, 0);
    }
    return file;
}

} // namespace

TEST_F(OlderUsbDownloadTest, PlainImageGoesWithFlagsTwo) {
    auto phone = std::make_shared<UsbCodePhone>();
    Phone(6, phone);
    const auto image = sorvind_test::Pattern(0x300, 4);
    ComPortRecord record = Record("COM6", 0x88);
    const std::string path = WriteFile("plain.bin", image);

    // The start flag is 1, yet a plain image still goes as 0x34 with flags 2.
    EXPECT_EQ(legacy::TOOL_USBDownloadImageEx(path.c_str(), &record, 0x40000, NoProgress, 1), 0);

    ASSERT_EQ(phone->Transfers().size(), 1u);
    EXPECT_EQ(phone->Transfers()[0].id, 0x34);
    EXPECT_EQ(phone->Transfers()[0].flags, 2);
    EXPECT_EQ(phone->ReadMemory(0x40000, image.size()), image);
    EXPECT_TRUE(phone->Violations().empty());
}

TEST_F(OlderUsbDownloadTest, SmallPageRecordsStartWith0x34WithoutTheFlag) {
    auto phone = std::make_shared<UsbCodePhone>();
    Phone(6, phone);

    // Records of 0x4100 bytes exceed the 0x4000-byte page by 0x100 spare bytes but stay within the
    // small-page limit.
    EXPECT_EQ(Download(WinMobileImage(0x4100), 0x2000, 0), 0);

    ASSERT_EQ(phone->Transfers().size(), 1u);
    EXPECT_EQ(phone->Transfers()[0].id, 0x34);
    EXPECT_EQ(phone->Transfers()[0].flags, 0);
    ASSERT_EQ(phone->Records().size(), 1u);
    EXPECT_EQ(phone->Records()[0].address, 0x2000u);
    EXPECT_TRUE(phone->Erases().empty());
    EXPECT_TRUE(phone->Violations().empty());
}

TEST_F(OlderUsbDownloadTest, RecordsShorterThanAPageCarryNoSpare) {
    auto phone = std::make_shared<UsbCodePhone>();
    Phone(6, phone);
    std::string traced;
    vrdn::platform::testing::SetDebugSink([&traced](std::string_view text) { traced += text; });
    // Records of 0x1000 bytes are below a page, so the spare is 0 and the second record lands at
    // 0x2000 + 0x1000 = 0x3000.
    const int result = Download(TwoShortRecords(), 0x2000, 0);
    vrdn::platform::testing::SetDebugSink({});

    EXPECT_EQ(result, 0);
    ASSERT_EQ(phone->Records().size(), 2u);
    EXPECT_EQ(phone->Records()[0].address, 0x2000u);
    EXPECT_EQ(phone->Records()[1].address, 0x3000u);
    EXPECT_EQ(phone->ReadMemory(0x3000, 0x1000), sorvind_test::Pattern(0x1000, 31));
    // 0x2018 is two 0x1000 records plus 12 header bytes each.
    EXPECT_NE(traced.find("Updater: record no: 2, total record size: 0x2018, record size: 0x1000, "
                          "sparebytes = 0x0\n"),
              std::string::npos)
        << traced;
    EXPECT_TRUE(phone->Violations().empty());
}

TEST_F(OlderUsbDownloadTest, ModeChangeTracesCarryTheUpdaterPrefix) {
    struct Case {
        std::shared_ptr<vrdn::phonesim::PhoneSide> phone;
        int result;
        std::string traces;
    };
    const Case cases[] = {
        {std::make_shared<UsbCodePhone>(), 0,
         "Updater: Opening Image File\nUpdater: Send Mode Change cmd 0x5c\n"},
        {std::make_shared<ScriptResponder>(std::vector<ScriptResponder::Step>{{{0x5C}, {0x5D}}}), 211,
         "Updater: Opening Image File\nUpdater: Send Mode Change cmd 0x5c\n"
         "Updater: Receive Mode Change echo error 0x5d\n"},
    };
    int port = 6;
    for (const Case &c : cases) {
        Phone(port, c.phone);
        ComPortRecord record = Record(("COM" + std::to_string(port++)).c_str(), 0x8B);
        const std::string path = WriteFile("plain.bin", sorvind_test::Pattern(0x100, 2));
        // Turns on the mode byte for this download.
        ASSERT_EQ(sorvind::TOOL_SetNextMode(0x5C), 0);
        std::string traced;
        vrdn::platform::testing::SetDebugSink([&traced](std::string_view text) { traced += text; });
        const int result = legacy::TOOL_USBDownloadImageEx(path.c_str(), &record, 0x40000, nullptr, 0);
        vrdn::platform::testing::SetDebugSink({});
        sorvind::TOOL_SetNextMode(0x5A); // no mode byte for the tests that follow

        EXPECT_EQ(result, c.result);
        const size_t from = traced.find("Updater: Opening Image File");
        ASSERT_NE(from, std::string::npos) << traced;
        EXPECT_EQ(traced.substr(from, c.traces.size()), c.traces);
        // Every mode trace must carry the Updater prefix, with no bare line.
        EXPECT_EQ(traced.find("\nSend Mode Change"), std::string::npos) << traced;
    }
}

TEST_F(OlderUsbDownloadTest, TheFlagMakesTheStartCommand0x36) {
    auto &phone = Phone(6); // records only: no phone of today takes 0x36

    // Nothing answers, so the download times out with 212 after the start packet is written.
    EXPECT_EQ(Download(WinMobileImage(0x4100), 0x2000, 1), 212);

    const auto bytes = phone.Record().Bytes();
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], 0x36);
    EXPECT_EQ(bytes[4], 0); // flags: no 4K-page bit
    // The packet holds 1 at offset 8 and 0x4100 + 12 = 0x410C at offset 12.
    EXPECT_EQ(Le32(bytes, 8), 1u);
    EXPECT_EQ(Le32(bytes, 12), 0x4100u + 12);
}

TEST_F(OlderUsbDownloadTest, LargePageRecordsAndUnreadableHeadersAreRefused) {
    Phone(6, std::make_shared<UsbCodePhone>());
    // 0x20200-byte records are refused with 1 and both messages, followed by the closing text.
    EXPECT_EQ(Download(WinMobileImage(0x20200), 0x2000, 0), 1);
    EXPECT_EQ(out_, "Only support small NAND page for now\n\nGetRecordInfo failed."
                    "Image download error: Closing ComPort\n");
    // An empty image file gives 205.
    EXPECT_EQ(Download({}, 0x2000, 0), 205);
}

TEST_F(OlderUsbDownloadTest, SpeedCommandIsOnePacketWithFlagsFive) {
    auto &phone = Phone(6);
    ComPortRecord record = Record("COM6", 0x88);
    EXPECT_EQ(legacy::SendSpeedCommand(&record, 0x8B), 0);
    // Waits up to five seconds for the 16-byte packet to reach the phone side.
    EXPECT_TRUE(phone.Record().WaitForBytes(16, std::chrono::seconds(5)));
    const auto bytes = phone.Record().Bytes();
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], 0x38);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(Le32(bytes, 8), 0x8Bu);
    EXPECT_EQ(Le32(bytes, 12), 0u);
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));

    ComPortRecord missing = Record("COM9", 0x88);
    std::string out;
    {
        vrdn::testing::DescriptorCapture capture(1);
        // COM9 has no phone, so the open fails with 210 and the message is printed.
        EXPECT_EQ(legacy::SendSpeedCommand(&missing, 0x8B), 210);
        out = capture.Text();
    }
    EXPECT_EQ(out, "\n Error, Open com port failed.\n");
}
