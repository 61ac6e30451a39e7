// The speed change: the phone sees the code and the host follows at the new
// rate; the flash driver download leaves the code for the next download.

#include "SerialFixture.h"
#include "sorvind/ComPort.h"
#include "sorvind/SerialDownload.h"

namespace {

using sorvind_test::Bytes;
using sorvind_test::Pattern;
using vrdn::phonesim::BootRomV1Phone;

class SerialSpeedTest : public sorvind_test::SerialTest {
protected:
    // A boot stage that checks the host's rate after a speed change.
    BootRomV1Phone &RateCheckingBoot(BootRomV1Phone::Behaviour behaviour = {}) {
        // The rate is read when the phone asks for it, so the phone sees the host's rate as it is
        // after the change.
        behaviour.lineRate = [this] { return LineRate(*line_); };
        return Boot(std::move(behaviour));
    }
};

TEST_F(SerialSpeedTest, SyncDownloadChangesSpeedBeforeTheImage) {
    auto &phone = RateCheckingBoot();
    ComPortRecord record = Record("COM5", 0x8B);
    const Bytes image = Pattern(3000);
    ASSERT_EQ(sorvind::DownloadImageSync(WriteFile("a.bin", image).c_str(), &record, 0x100, nullptr), 0);
    EXPECT_EQ(record.speedCode, 0x8B);
    EXPECT_EQ(phone.Memory()->ImageAt(0x100), image);
    // The host's first two bytes are the change request and the wanted code; the phone's 0x91
    // travels the other way between them.
    EXPECT_EQ(line_->Record().Bytes()[0], 0x90);
    EXPECT_EQ(line_->Record().Bytes()[1], 0x8B);
    // No violation means the phone found the host at the new rate before the image started.
    EXPECT_TRUE(Violations().empty()) << Violations().front();
}

TEST_F(SerialSpeedTest, SyncDownloadRefusesAnswersOutOfStep) {
    const struct {
        uint8_t speedReq;
        uint8_t speedDone;
    } cases[] = {{0x00, 0x92}, {0x91, 0x28}};
    for (const auto &c : cases) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.speedReqAnswer = c.speedReq;
        behaviour.speedDoneAnswer = c.speedDone;
        Boot(behaviour);
        ComPortRecord record = Record("COM5", 0x89);
        EXPECT_EQ(Printing([&] {
                      return sorvind::DownloadImageSync(WriteFile("a.bin", Pattern(8)).c_str(), &record, 0,
                                                        nullptr);
                  }),
                  211);
        // DownloadImageSync has its own closing message.
        EXPECT_EQ(printed_, "DownloadImageSync error, close com port\n");
    }
}

TEST_F(SerialSpeedTest, FlashDriverLeavesTheCodeForTheNextDownload) {
    const Bytes driver = Pattern(2500, 7);
    BootRomV1Phone::Behaviour behaviour;
    behaviour.driverSize = uint32_t(driver.size());
    // Two stray bytes arrive ahead of the phone's request byte, and the flash driver download
    // still succeeds.
    behaviour.strayBeforeSpeedReq = {0x00, 0x13};
    auto &phone = RateCheckingBoot(behaviour);
    ComPortRecord record = Record("COM5", 0x8B);
    ASSERT_EQ(sorvind::TOOL_DownloadFlashDriver(WriteFile("drv.bin", driver).c_str(), &record), 0);
    // The code stays 0x8B in the record and the port is closed, so the next download starts from
    // that code.
    EXPECT_EQ(record.speedCode, 0x8B);
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    EXPECT_EQ(phone.Memory()->Driver(), driver);
    const Bytes image = Pattern(1000);
    // This download runs at the code left behind by the driver download, and the rate-checking
    // phone accepts it.
    ASSERT_EQ(sorvind::TOOL_DownloadImage(WriteFile("a.bin", image).c_str(), &record, 0x200, nullptr), 0);
    EXPECT_EQ(phone.Memory()->ImageAt(0x200), image);
    EXPECT_TRUE(Violations().empty()) << Violations().front();
}

TEST_F(SerialSpeedTest, FlashDriverRefusalsGiveTheirResults) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.driverSize = 16;
    behaviour.speedDoneAnswer = 0x28;
    Boot(behaviour);
    ComPortRecord bad = Record("COM5", 0x8C);
    const std::string path = WriteFile("drv.bin", Pattern(16));
    // Speed code 0x8C is refused with 209 before the phone's done answer matters.
    EXPECT_EQ(Printing([&] { return sorvind::TOOL_DownloadFlashDriver(path.c_str(), &bad); }), 209);
    // An empty driver file gives 205 and a missing one gives 201.
    EXPECT_EQ(sorvind::TOOL_DownloadFlashDriver(WriteFile("empty.bin", Bytes{}).c_str(), &bad), 205);
    EXPECT_EQ(sorvind::TOOL_DownloadFlashDriver((dir_ / "none").c_str(), &bad), 201);
    ComPortRecord record = Record("COM5", 0x8A);
    // A valid code reaches the handshake, where the phone's 0x28 in place of the done byte gives
    // 211.
    EXPECT_EQ(Printing([&] { return sorvind::TOOL_DownloadFlashDriver(path.c_str(), &record); }), 211);
    EXPECT_EQ(printed_, "Flash driver download error: Closing ComPort\n");
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
}

TEST_F(SerialSpeedTest, DriverDownloadPinsTheRecordTo115k) {
    const Bytes driver = Pattern(700, 2);
    BootRomV1Phone::Behaviour behaviour;
    behaviour.driverSize = uint32_t(driver.size());
    // This phone expects no speed change during the driver download.
    behaviour.driverSpeedChange = false;
    auto &phone = Boot(behaviour);
    ComPortRecord record = Record("COM5", 0x8B);
    ASSERT_EQ(sorvind::TOOL_DownloadDriver(WriteFile("drv.bin", driver).c_str(), &record), 0);
    // TOOL_DownloadDriver replaces the record's 0x8B with 0x88.
    EXPECT_EQ(record.speedCode, 0x88);
    EXPECT_EQ(phone.Memory()->Driver(), driver);
    ComPortRecord slow = Record("COM5", 0x8D);
    // Code 0x8D is refused with 209.
    EXPECT_EQ(
        Printing([&] { return sorvind::TOOL_DownloadDriver(WriteFile("d.bin", driver).c_str(), &slow); }),
        209);
}

} // namespace

namespace {

// A driver of 4 GiB or more cannot be held in one 32-bit write: refused
// before the port is opened.
TEST_F(SerialSpeedTest, DriversOfFourGibAreRefused) {
    Boot();
    // 2^32 + 1 bytes, one more than a 32-bit length can hold, without taking room on disk.
    const std::string path = SparseFile("huge.drv", (uint64_t{1} << 32) + 1);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_DownloadFlashDriver(path.c_str(), &record), 209);
    EXPECT_EQ(sorvind::TOOL_DownloadDriver(path.c_str(), &record), 209);
    EXPECT_FALSE(sorvind::IsComPortOpen(&record));
    // Both refusals come before the port is opened, so the line stays empty.
    EXPECT_TRUE(line_->Record().Bytes().empty());
}

} // namespace
