/*
 * Runs the quentar program against a simulated uploader phone and checks each row's printed
 * output, exit code, bytes received by the phone and the rates the phone was switched to. Each
 * Exchange row pairs a phone behaviour, a speed argument and an image with what must come out. A
 * second test feeds wrong arguments and unopenable ports, and requires that the phone receives no
 * byte.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConsolePhone.h"
#include "phonesim/UploaderPhone.h"

using vrdn::console::testing::ConsolePhone;
using vrdn::phonesim::UploaderPhone;

namespace {

std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // i * 7 + 1 is kept modulo 256, so the bytes run 1, 8, 15, ... and repeat only every 256.
        // For example i = 37 gives 260, stored as 4.
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return bytes;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const std::string kHeartbeatSeen = "\nHeartbeat Detected. Flash driver is alive.";
// ChangeSpeed's text for code 13: the request 0x30 + 13 = 0x3D is sent, and the phone's 0x92
// arrives at 921600.
const std::string kToD = "\nSEND -> [ speed=0xd ]\nBaudrate=921600\nA-rsp(0x92)=0x92"
                         "\nRECEIVE <- [ Baudrate Change Done ]";
const std::string kToC = "\nSEND -> [ speed=0xc ]\nBaudrate=460800\nA-rsp(0x92)=0x92"
                         "\nRECEIVE <- [ Baudrate Change Done ]";
const std::string kFinalHeartbeat = "\nRECEIVE <- [ Heartbeat Char, ready for next req ]";

struct Exchange {
    const char *name;
    UploaderPhone::Behaviour phone;
    const char *speed;
    std::vector<uint8_t> image;
    std::string out;
    int status;
    // received lists the bytes the phone must have taken in, in order; rates lists each rate the
    // phone side reports it was switched to.
    std::vector<uint8_t> received;
    std::vector<uint32_t> rates;
};

UploaderPhone::Behaviour Phone(bool heartbeat, size_t imageSize, bool heartbeatAfterImage,
                               uint8_t speedAnswer = 0x92) {
    UploaderPhone::Behaviour behaviour;
    behaviour.heartbeat = heartbeat;
    behaviour.imageSize = imageSize;
    behaviour.heartbeatAfterImage = heartbeatAfterImage;
    behaviour.speedAnswer = speedAnswer;
    return behaviour;
}

class QuentarExchangeTest : public ::testing::TestWithParam<int> {};

std::vector<Exchange> Exchanges() {
    const auto image = Pattern(100);
    const auto image2049 = Pattern(2049);
    // Both marked images carry the flash driver marker, the second behind an extra F, so a live
    // driver never has them uploaded.
    const auto marked = Bytes("head FLASH_DRIVER_ID_TAG tail");
    const auto markedLate = Bytes("xxFFLASH_DRIVER_ID_TAGyy");
    // The "115" row gets no heartbeat, so no request byte: just the image and no final exchange.
    // "921" uploads, then reads the final heartbeat and changes speed once (0x3D). For "c", code
    // 12 gives 0x3C, the same byte as the image request, so the phone sees 0x3C as speed change,
    // then as request, then again after the image. "A" at 115200 sends the request without a speed
    // change. A 0x55 answer ends with 1, and "h" ends before any byte.
    return {
        {"silent phone at 115: upload only",
         Phone(false, 100, false),
         "115",
         image,
         "\nforceLoad Start...Speed=0xA * Stop\n",
         0,
         image,
         {}},
        {"silent phone at 921: upload, heartbeat, speed change",
         Phone(false, 100, true),
         "921",
         image,
         "\nforceLoad Start...Speed=0xD * Stop" + kFinalHeartbeat + kToD + "\n",
         0,
         Joined(image, {0x3D}),
         {921600}},
        {"driver alive, image is a driver: speed change, no upload",
         Phone(true, 1, false),
         "d",
         marked,
         kHeartbeatSeen + kToD + "\n",
         0,
         {0x3D},
         {921600}},
        {"marker behind a partial match",
         Phone(true, 1, false),
         "a",
         markedLate,
         kHeartbeatSeen + "\n",
         0,
         {},
         {}},
        {"driver alive: request, 2049 bytes, two dots",
         Phone(true, 2049, false),
         "A",
         image2049,
         kHeartbeatSeen + "\nforceLoad Start...Speed=0xA.. * Stop\n",
         0,
         Joined({0x3C}, image2049),
         {}},
        {"code 12 shares its byte with the request",
         Phone(true, 100, true),
         "c",
         image,
         kHeartbeatSeen + kToC + "\nforceLoad Start...Speed=0xC * Stop" + kFinalHeartbeat + kToC + "\n",
         0,
         Joined(Joined({0x3C, 0x3C}, image), {0x3C}),
         {460800, 460800}},
        {"wrong answer to the speed change",
         Phone(true, 1, false, 0x55),
         "d",
         marked,
         kHeartbeatSeen + "\nSEND -> [ speed=0xd ]\nBaudrate=921600\nA-rsp(0x92)=0x55\nOut of sync",
         1,
         {0x3D},
         {921600}},
        {"wrong speed argument", Phone(true, 1, false), "h", image, "\nWrong Speed Parameter", 1, {}, {}},
    };
}

} // namespace

TEST_P(QuentarExchangeTest, PhoneSeesTheExchangeAndProgramPrintsIt) {
    // The rows are rebuilt for each instance and picked by the parameter index.
    const Exchange row = Exchanges()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(row.name);
    auto side = std::make_shared<UploaderPhone>(row.phone);
    ConsolePhone phone(side);
    const std::string image = phone.WriteFile("image.bin", row.image);

    const auto result = phone.Run(QUENTAR_PROGRAM, {"COM5", row.speed, "1", image});

    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(phone.ReceivedOnce(row.received.size()), row.received);
    EXPECT_EQ(side->Rates(), row.rates);
    // The streamed message, and with it front(), is evaluated only when the expectation fails,
    // that is, when Violations is not empty.
    EXPECT_TRUE(phone.Violations().empty()) << phone.Violations().front();
}

// One instance for each index from 0 up to the number of rows.
INSTANTIATE_TEST_SUITE_P(Rows, QuentarExchangeTest,
                         ::testing::Range(0, static_cast<int>(Exchanges().size())));

TEST(QuentarArgumentsTest, ErrorsEndBeforeThePhoneSeesAByte) {
    ConsolePhone phone(nullptr);
    const std::string image = phone.WriteFile("image.bin", Pattern(16));
    const std::string usage = "\nUsage:   quentar port [download_speed] crc image_file "
                              "\nport     = COM1/COM2/COM3/COM4/COM5/COM6"
                              "\nbaudrate =  0-110/1-300/2-1.2k/3-2.4k/4-4.8k/5-9.6k/6-19.2k/7-28.8k/8-38.4k/"
                              "9-57.6k"
                              "\n            a-115k/b-230k/c-460k/d-921k/e-1.228M/f-1.843M/g-3.686M"
                              "\ncrc      =  0-CRC off/1-CRC on/2-Checksum\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The first two cases stop at the count check and print the usage. The third fails to open the
    // image. The last four open the image and then fail at the port open, where Run closes the
    // image itself.
    const Case cases[] = {
        {{"COM5", "115", "1"}, "\nargc(<5) = 4" + usage},
        {{}, "\nargc(<5) = 1" + usage},
        {{"COM5", "115", "1", "missing.bin"}, "\nCan not open file missing.bin"},
        {{"COM9", "115", "1", image}, "\nCan not open COM9\n"},
        {{"image.bin", "115", "1", image}, "\nCan not open image.bin\n"},
        {{"./image.bin", "115", "1", image}, "\nCan not open ./image.bin\n"},
    };
    for (const Case &c : cases) {
        const auto result = phone.Run(QUENTAR_PROGRAM, c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, 1);
    }
    // Across every case the phone has seen no byte.
    EXPECT_TRUE(phone.Received().empty());
}
