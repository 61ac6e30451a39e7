#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "ProgramRow.h"
#include "TestImages.h"
#include "phonesim/UsbCodePhone.h"

using namespace vrdn::console::testing;
using vrdn::phonesim::PhoneSide;
using vrdn::phonesim::UsbCodePhone;
using Result = vrdn::testing::ProgramResult;
using Bytes = std::vector<uint8_t>;
using Folder = std::filesystem::path;

namespace {

const std::string kPiroltUsage =
    "\n\nUsage:  Pirolt port speed file address size [-e|-d|-l|-h]\n"
    "\nfile:    file that store the data read from the flash"
    "\naddress: flash block aligned the address in Hex format. Example: 0x1000000"
    "\nsize:    The number of bytes captured from the flash in multiple of flash block unit in Hex format. "
    "Example: 0x1000000"
    "\n-e read with spare bytes"
    "\n-d n Specifying the debugging level. n is the integer number from 1 to 5"
    "\n-l Specify to enable the logging"
    "\n-h Print this help";
const std::string kCorvastUsage =
    "\nVeradyne USB image flashing utility version 1.0.0.0"
    "\nUsage:  Corvast port buadrate image address [swap|ex] [clean] [on] [n]\n"
    "\n\tport:\t\tVeradyne USB to Serial COM port number"
    "\n\tbuadrate:\tBaudrate (for example 406k)"
    "\n\timage:\t\tImage file"
    "\n\taddress:\tFlash address where the image file is downloaded"
    "\n\t[swap|ex]:\tOptional flag. swap - swap the before downloading. ex - WM support"
    "\n\t[clean]:\tOptional flag. Specified when clean the flash before flashing "
    "\n\t[on]:\tOptional flag. set to \"on\" to enable the logging "
    "\n\t[n]:\tOptional flag. Debug level. (from 0 to 5)";
const std::string kServiceLines = "\n\tport:\t\tVeradyne USB to Serial COM port number"
                                  "\n\tbuadrate:\tBaudrate (for example 406k)";
const std::string kImvarrUsage = "\nVeradyne IMEI data utility version 1.0.0.0"
                                 "\nUsage:  Imvarr -rs|-rd|-w port buadrate file\n"
                                 "\n\t-rs:\t\tRead the SingleSIM IMEI data back"
                                 "\n\t-rd:\t\tRead the DualSIM IMEI data back"
                                 "\n\t-w:\t\tWrite IMEI data"
                                 "\n\tport:\t\tVeradyne USB to Serial COM port number"
                                 "\n\tbuadrate:\tBaudrate (for example 406k)"
                                 "\n\tfile:\tfile to store imei data\n";
const std::string kBlock = "\b|\b. ";
const Bytes kImei = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5,
                     6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

std::function<std::shared_ptr<PhoneSide>()> Usb(Bytes memory = {}) {
    return [memory] {
        auto phone = std::make_shared<UsbCodePhone>();
        if (!memory.empty()) {
            phone->WriteMemory(0x20000, memory);
        }
        phone->SetImei(kImei);
        return phone;
    };
}

UsbCodePhone &Phone(PhoneSide *side) { return *static_cast<UsbCodePhone *>(side); }

Bytes FileBytes(const Folder &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasLogFile(const Folder &folder) {
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("vrdnUSBDl_", 0) == 0) {
            return true;
        }
    }
    return false;
}

// A run whose packets carry random tags: the phone's records are checked.
ProgramRow Exchange(ProgramRow row) {
    row.anyReceived = true;
    return row;
}

class UsbProgramsTest : public ::testing::TestWithParam<int> {};

std::vector<ProgramRow> Rows() {
    const Bytes memory = Pattern(0x800, 4);
    const Bytes image = Pattern(0x300, 6);
    const Bytes loop = Pattern(0x100, 8);
    const std::string read = " image_size = 0x800\nCapturing image..." + kBlock + "OK\n";
    const auto uploaded = [memory](bool spare) {
        return [memory, spare](PhoneSide *side, const Folder &folder, const Result &) {
            ASSERT_EQ(Phone(side).Uploads().size(), 1u);
            EXPECT_EQ(Phone(side).Uploads()[0].address, 0x20000u);
            EXPECT_EQ(Phone(side).Uploads()[0].size, 0x800u);
            EXPECT_EQ(Phone(side).Uploads()[0].spare, spare);
            if (!spare) {
                EXPECT_EQ(FileBytes(folder / "out.bin"), memory);
            }
            EXPECT_EQ(HasLogFile(folder), spare);
        };
    };
    const auto flashedAt = [image](uint8_t id) {
        return [image, id](PhoneSide *side, const Folder &folder, const Result &) {
            ASSERT_EQ(Phone(side).Transfers().size(), 1u);
            EXPECT_EQ(Phone(side).Transfers()[0].id, id);
            EXPECT_EQ(Phone(side).ReadMemory(0x40000, image.size()), image);
            EXPECT_FALSE(HasLogFile(folder));
        };
    };
    return {
        {"pirolt usage", PIROLT_PROGRAM, {"COM5", "115k", "out.bin"}, nullptr, {}, kPiroltUsage, "", 0, {}},
        {"pirolt -h",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "0", "800", "-h"},
         nullptr,
         {},
         kPiroltUsage,
         "",
         0,
         {}},
        {"pirolt four arguments",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "0"},
         nullptr,
         {},
         "\nError, size is empty.",
         "",
         1,
         {}},
        {"pirolt empty port",
         PIROLT_PROGRAM,
         {"", "115k", "out.bin", "0", "800"},
         nullptr,
         {},
         "\nError, port is empty.",
         "",
         1,
         {}},
        {"pirolt empty address",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "", "800"},
         nullptr,
         {},
         "\nError, address is empty.",
         "",
         1,
         {}},
        {"pirolt address not hexadecimal",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "2oooo", "800"},
         nullptr,
         {},
         kPiroltUsage,
         "",
         1,
         {}},
        {"pirolt size not hexadecimal",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "20000", "8k"},
         nullptr,
         {},
         kPiroltUsage,
         "",
         1,
         {}},
        {"pirolt level not a number",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "20000", "800", "-d", "high"},
         nullptr,
         {},
         kPiroltUsage,
         "",
         1,
         {}},
        {"pirolt bad speed",
         PIROLT_PROGRAM,
         {"COM5", "115", "out.bin", "0", "800"},
         nullptr,
         {},
         "Invalid baud rate\n",
         "",
         1,
         {}},
        {"pirolt -d as the last argument",
         PIROLT_PROGRAM,
         {"COM5", "115k", "out.bin", "0", "800", "-d"},
         nullptr,
         {},
         kPiroltUsage,
         "",
         1,
         {}},
        Exchange({"pirolt read-back",
                  PIROLT_PROGRAM,
                  {"COM5", "921k", "out.bin", "20000", "800"},
                  Usb(memory),
                  {},
                  read,
                  "",
                  0,
                  {},
                  uploaded(false)}),
        Exchange({"pirolt with spare, log and level 3",
                  PIROLT_PROGRAM,
                  {"COM5", "921k", "out.bin", "20000", "800", "-e", "-l", "-d", "3"},
                  Usb(memory),
                  {},
                  read,
                  "",
                  0,
                  {},
                  uploaded(true)}),
        Exchange({"pirolt -d 4 traces",
                  PIROLT_PROGRAM,
                  {"COM5", "115k", "out.bin", "20000", "800", "-d", "4"},
                  Usb(memory),
                  {},
                  read,
                  "",
                  0,
                  {},
                  [](PhoneSide *, const Folder &, const Result &result) {
                      EXPECT_NE(result.err.find("Updater: FP_StartUploadReq sent\n"), std::string::npos);
                  },
                  {{"VRDN_DEBUG", "1"}},
                  true,
                  true}),
        {"trenlow usage",
         TRENLOW_PROGRAM,
         {"COM5", "115k", "loop.bin"},
         nullptr,
         {},
         "\n\nUsage:  Trenlow port speed image address (swap)\n",
         "",
         1,
         {}},
        {"trenlow test value not hexadecimal",
         TRENLOW_PROGRAM,
         {"COM5", "115k", "loop.bin", "12q4"},
         nullptr,
         {},
         "\n\nUsage:  Trenlow port speed image address (swap)\n",
         "",
         1,
         {}},
        {"trenlow port name of 16",
         TRENLOW_PROGRAM,
         {"COM5678901234567", "115k", "loop.bin", "0"},
         nullptr,
         {},
         "\nError, comPortName Buffer overflow.",
         "",
         1,
         {}},
        {"trenlow bad speed",
         TRENLOW_PROGRAM,
         {"COM5", "115kb", "loop.bin", "0", "swap"},
         nullptr,
         {},
         "need to do byte swapping on image\nInvalid baud rate\n",
         "",
         1,
         {}},
        Exchange({"trenlow loop-back",
                  TRENLOW_PROGRAM,
                  {"COM5", "115k", "loop.bin", "1234", "Swap"},
                  Usb(),
                  {{"loop.bin", loop}},
                  "need to do byte swapping on image\nLoopback Test...\nRead COMPORT\n" + kBlock + kBlock +
                      kBlock + kBlock + kBlock + kBlock + "OK\n",
                  "",
                  0,
                  {},
                  [](PhoneSide *side, const Folder &, const Result &) {
                      ASSERT_EQ(Phone(side).Loopbacks().size(), 1u);
                      EXPECT_EQ(Phone(side).Loopbacks()[0].value, 0x1234u);
                      EXPECT_EQ(Phone(side).Loopbacks()[0].fileLength, 0x100u);
                      EXPECT_EQ(Phone(side).Loopbacks()[0].roundsEchoed, 3u);
                  }}),
        {"corvast usage",
         CORVAST_PROGRAM,
         {"COM5", "115k", "image.bin"},
         nullptr,
         {},
         kCorvastUsage,
         "",
         1,
         {}},
        {"corvast unknown fifth argument",
         CORVAST_PROGRAM,
         {"COM5", "115k", "image.bin", "0", "exx"},
         nullptr,
         {},
         "\nError, Invalid argument exx.",
         "",
         1,
         {}},
        {"corvast address nope",
         CORVAST_PROGRAM,
         {"COM5", "115k", "image.bin", "nope"},
         nullptr,
         {},
         "\nError, Invalid argument nope.",
         "",
         1,
         {}},
        {"corvast ex with an address of 33 bits",
         CORVAST_PROGRAM,
         {"COM5", "115k", "image.bin", "100000000", "ex"},
         nullptr,
         {},
         "\nError, Invalid argument 100000000.",
         "",
         1,
         {}},
        {"corvast ex with a level that is no number",
         CORVAST_PROGRAM,
         {"COM5", "115k", "image.bin", "40000", "ex", "clean", "lvl"},
         nullptr,
         {},
         "\nError, Invalid argument lvl.",
         "",
         1,
         {}},
        {"corvast empty port",
         CORVAST_PROGRAM,
         {"", "115k", "image.bin", "0"},
         nullptr,
         {},
         "\nError, port is empty.",
         "",
         1,
         {}},
        Exchange({"corvast plain",
                  CORVAST_PROGRAM,
                  {"COM5", "921k", "image.bin", "40000"},
                  Usb(),
                  {{"image.bin", image}},
                  kBlock + "OK\n",
                  "",
                  0,
                  {},
                  flashedAt(0x5A)}),
        Exchange({"corvast swap is accepted",
                  CORVAST_PROGRAM,
                  {"COM5", "921k", "image.bin", "40000", "SWAP"},
                  Usb(),
                  {{"image.bin", image}},
                  kBlock + "OK\n",
                  "",
                  0,
                  {},
                  flashedAt(0x5A)}),
        Exchange({"corvast ex",
                  CORVAST_PROGRAM,
                  {"COM5", "921k", "image.bin", "40000", "ex"},
                  Usb(),
                  {{"image.bin", image}},
                  "\nStart Flashing Image ... " + kBlock + "OK\n",
                  "",
                  0,
                  {},
                  flashedAt(0x34)}),
        Exchange({"corvast ex clean on 9",
                  CORVAST_PROGRAM,
                  {"COM5", "921k", "wm.bin", "1000", "EX", "Clean", "onward", "9"},
                  Usb(),
                  {{"wm.bin", WinMobileImage(0x4100)}},
                  "\nStart Flashing Image ... \nStart cleaning the flash, please wait ...  [Done]!\n" +
                      kBlock + "OK\n",
                  "",
                  0,
                  {},
                  [](PhoneSide *side, const Folder &folder, const Result &result) {
                      ASSERT_EQ(Phone(side).Erases().size(), 1u);
                      EXPECT_EQ(Phone(side).Erases()[0].start, 0x1000u);
                      EXPECT_EQ(Phone(side).Erases()[0].end, 0x8000000u);
                      ASSERT_EQ(Phone(side).Transfers().size(), 1u);
                      EXPECT_EQ(Phone(side).Transfers()[0].id, 0x34);
                      EXPECT_TRUE(HasLogFile(folder));
                      // Level 5 (9 capped) writes the level-4 traces.
                      EXPECT_NE(result.err.find("Updater: Sending FP_StartReqEx\n"), std::string::npos);
                  },
                  {{"VRDN_DEBUG", "1"}},
                  true,
                  true}),
        {"brestow usage",
         BRESTOW_PROGRAM,
         {"COM5"},
         nullptr,
         {},
         "\nVeradyne flash erase utility version 1.0.0.0\nUsage:  Brestow port buadrate\n" + kServiceLines,
         "",
         1,
         {}},
        {"brestow bad speed",
         BRESTOW_PROGRAM,
         {"COM5", "406k"},
         nullptr,
         {},
         "Invalid baud rate\n",
         "",
         1,
         {}},
        {"brestow missing port",
         BRESTOW_PROGRAM,
         {"COM9", "115k"},
         nullptr,
         {},
         "cleaning is in progress, please wait ...  COM port error\n",
         "",
         1,
         {}},
        Exchange({"brestow",
                  BRESTOW_PROGRAM,
                  {"COM5", "115k"},
                  Usb(),
                  {},
                  "cleaning is in progress, please wait ...  OK\n",
                  "",
                  0,
                  {},
                  [](PhoneSide *side, const Folder &, const Result &) {
                      ASSERT_EQ(Phone(side).Erases().size(), 1u);
                      EXPECT_EQ(Phone(side).Erases()[0].start, 0xFFFFFFFFu);
                      EXPECT_EQ(Phone(side).Erases()[0].end, 0u);
                  }}),
        {"tessiv usage",
         TESSIV_PROGRAM,
         {},
         nullptr,
         {},
         "\nVeradyne target reset utility version 1.0.0.0\nUsage:  Tessiv port buadrate\n" + kServiceLines,
         "",
         1,
         {}},
        {"tessiv port name of 16",
         TESSIV_PROGRAM,
         {"COM5678901234567", "115k"},
         nullptr,
         {},
         "Invalid comPortName\n",
         "",
         1,
         {}},
        Exchange(
            {"tessiv",
             TESSIV_PROGRAM,
             {"COM5", "812k"},
             Usb(),
             {},
             "Reseting the target... \nOK\n",
             "",
             0,
             {},
             [](PhoneSide *side, const Folder &, const Result &) { EXPECT_EQ(Phone(side).Resets(), 1u); }}),
        {"imvarr usage", IMVARR_PROGRAM, {"-w", "COM5", "115k"}, nullptr, {}, kImvarrUsage, "", 1, {}},
        {"imvarr -sr",
         IMVARR_PROGRAM,
         {"-sr", "COM5", "115k", "imei.bin"},
         nullptr,
         {},
         "\nError, invalid option.",
         "",
         1,
         {}},
        {"imvarr empty option",
         IMVARR_PROGRAM,
         {"", "COM5", "115k", "imei.bin"},
         nullptr,
         {},
         "\nError, option is empty.",
         "",
         1,
         {}},
        {"imvarr port name of 15",
         IMVARR_PROGRAM,
         {"-rs", "COM567890123456", "115k", "imei.bin"},
         nullptr,
         {},
         "\nError, port is empty.",
         "",
         1,
         {}},
        {"imvarr bad speed",
         IMVARR_PROGRAM,
         {"-rs", "COM5", "3M ", "imei.bin"},
         nullptr,
         {},
         "Error, Invalid baud rate\n",
         "",
         1,
         {}},
        {"imvarr empty file",
         IMVARR_PROGRAM,
         {"-rd", "COM5", "115k", ""},
         nullptr,
         {},
         "Error, Invalid IMEI data file\n",
         "",
         1,
         {}},
        Exchange({"imvarr -rs",
                  IMVARR_PROGRAM,
                  {"-rs", "COM5", "115k", "imei.bin"},
                  Usb(),
                  {},
                  "\nReading IMEI data .... OK\n",
                  "",
                  0,
                  {},
                  [](PhoneSide *, const Folder &folder, const Result &) {
                      EXPECT_EQ(FileBytes(folder / "imei.bin"), Bytes(kImei.begin(), kImei.begin() + 15));
                  }}),
        Exchange({"imvarr -rd",
                  IMVARR_PROGRAM,
                  {"-rdx", "COM5", "115k", "imei.bin"},
                  Usb(),
                  {},
                  "\nReading IMEI data .... OK\n",
                  "",
                  0,
                  {},
                  [](PhoneSide *, const Folder &folder, const Result &) {
                      EXPECT_EQ(FileBytes(folder / "imei.bin"), kImei);
                  }}),
        Exchange({"imvarr -w",
                  IMVARR_PROGRAM,
                  {"-w", "COM5", "115k", "new.bin"},
                  Usb(),
                  {{"new.bin", Pattern(15, 2)}},
                  "\nFlashing IMEI data .... OK\n",
                  "",
                  0,
                  {},
                  [](PhoneSide *side, const Folder &, const Result &) {
                      EXPECT_EQ(Phone(side).Imei(), Pattern(15, 2));
                  }}),
        {"imvarr missing port",
         IMVARR_PROGRAM,
         {"-w", "COM9", "115k", "new.bin"},
         nullptr,
         {{"new.bin", Pattern(15, 2)}},
         "COM port error\n",
         "",
         1,
         {}},
    };
}

} // namespace

TEST_P(UsbProgramsTest, Row) { RunRow(Rows()[static_cast<size_t>(GetParam())]); }

INSTANTIATE_TEST_SUITE_P(Usb, UsbProgramsTest, ::testing::Range(0, static_cast<int>(Rows().size())));
