/*
 * Table tests for the Wendra variants, Delvor, DelvorFlash and Morrick; rows that need a phone run
 * against a BootRomV1Phone made by BootRom. Flashing rows compare the bytes the phone received
 * with SerialDownload of the image and check the phone's memory with Holds. Swapped gives the
 * image expected after word byte swapping. Morrick rows preload the phone's memory at 0x2000,
 * expect the request built by ReadBack and compare the output file, read with FileBytes, to that
 * memory. Bad argument counts and unparsable numbers end a program with its usage text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "ProgramRow.h"
#include "phonesim/BootRomMemory.h"
#include "phonesim/BootRomV1Phone.h"
#include "phonesim/HostLine.h"

using namespace vrdn::console::testing;
using vrdn::phonesim::BootRomV1Phone;
using vrdn::phonesim::PhoneSide;
using Result = vrdn::testing::ProgramResult;
using Bytes = std::vector<uint8_t>;

namespace {

// Every BootRom phone offers only this sector size. Each 0x100 bytes shows one kBlock mark, so the
// 0x300-byte image prints three.
constexpr uint32_t kSector = 0x100;
const std::string kWendraUsage = "\n\nUsage:  Wendra port speed image address\n";
// Printed by the swap variant when it gets a sixth argument or an address that does not parse.
const std::string kWendraSwapUsage = "\n\nUsage:  Wendra port speed image address (swap)\n";
const std::string kDelvorUsage = "\nUsage:  Delvor port speed image";
// Morrick prints this when it gets fewer than five arguments, or an address or size that does not
// parse.
const std::string kMorrickUsage =
    "\n\nUsage:  Morrick port speed file address size [true|false]\n"
    "\nfile: output file that received the data read from target\n"
    "\naddress: address entered is always treated as hex\n"
    "\nsize: size (in multiple of block) entered is treated as hex if 0x precedes the number, or decimal "
    "otherwise\n"
    "\n[true|false]: optional, true if capture with spare or false otherwise\n";
// Progress of one block of at most 1024 bytes.
const std::string kBlock = "\b|\b. ";

struct Phone {
    BootRomV1Phone::Behaviour behaviour;
    Bytes memoryAt0x2000;
};

// adjust runs after the sector defaults are set, so it may override them. memory, when non-empty,
// is stored at 0x2000, where the Morrick rows read. Each call of the factory makes a new phone.
std::function<std::shared_ptr<PhoneSide>()>
BootRom(std::function<void(BootRomV1Phone::Behaviour &)> adjust = {}, Bytes memory = {}) {
    return [adjust, memory] {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.sectorSizes = {kSector};
        behaviour.defaultSectorSize = kSector;
        if (adjust) {
            adjust(behaviour);
        }
        auto phone = std::make_shared<BootRomV1Phone>(behaviour);
        if (!memory.empty()) {
            phone->Memory()->Store(0x2000, memory);
        }
        return phone;
    };
}

// The cast is not checked, so this is valid only when the row's phone came from BootRom.
BootRomV1Phone &Rom(PhoneSide *side) { return *static_cast<BootRomV1Phone *>(side); }

auto Holds(uint32_t address, Bytes image) {
    return [address, image](PhoneSide *side, const std::filesystem::path &, const Result &) {
        EXPECT_EQ(Rom(side).Memory()->ImageAt(address), image);
    };
}

// Reads the whole file in binary mode so it can be compared byte for byte with the preloaded
// memory.
Bytes FileBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reverses the bytes of each whole 4-byte word and leaves a trailing 1 to 3 bytes in place; for
// example 01 02 03 04 05 becomes 04 03 02 01 05.
Bytes Swapped(Bytes bytes) {
    // The test at + 4 <= size stops before a partial word, so the loop never indexes past the end.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
    }
    return bytes;
}

// The read-back request: start byte, address and size least significant
// byte first, and one block request per block.
Bytes ReadBack(uint8_t start, uint32_t address, uint32_t size, unsigned blocks) {
    // Example: ReadBack(0x5B, 0x2000, 0x400, 4) gives 5B, then 00 20 00 00, then 00 04 00 00, then
    // four 0x2D.
    Bytes bytes = {start};
    for (uint32_t word : {address, size}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    bytes.insert(bytes.end(), blocks, 0x2D);
    return bytes;
}

class SerialProgramsTest : public ::testing::TestWithParam<int> {};

std::vector<ProgramRow> Rows() {
    // image is 0x300 bytes, or three sectors. small is exactly one sector, so swapping covers all
    // 256 bytes with nothing left over. driver is 0x180 bytes, and memory is 0x400 bytes, read
    // back as four blocks.
    const Bytes image = Pattern(0x300, 3);
    const Bytes small = Pattern(0x100, 9);
    const Bytes driver = Pattern(0x180, 5);
    const Bytes memory = Pattern(0x400, 11);
    const std::string flashed = "Flashing image..." + kBlock + kBlock + kBlock + "OK\n";
    // Changes nothing: the row keeps the phone's default behaviour while still passing an adjust
    // hook.
    const auto switchesRate = [](BootRomV1Phone::Behaviour &) {};
    // The rows show these rules. Wendraswap swaps only when its fifth argument is swap in any
    // letter case, so "swapped" does not swap. Morrick reads size "02000" as octal, which is 1024
    // or 0x400, and refuses "018". Its sixth argument selects spare only when it is exactly
    // "true", which turns the start byte from 0x5B into 0x30.
    return {
        {"wendra usage", WENDRA_PROGRAM, {"COM5", "921k", "image.bin"}, nullptr, {}, kWendraUsage, "", 1, {}},
        // Numbers that do not wholly parse end the run before any port.
        {"wendra address zzz",
         WENDRA_PROGRAM,
         {"COM5", "115k", "img.bin", "zzz"},
         nullptr,
         {},
         kWendraUsage,
         "",
         1,
         {}},
        {"wendra address with a stray letter",
         WENDRA_PROGRAM,
         {"COM5", "115k", "img.bin", "0x10g0"},
         nullptr,
         {},
         kWendraUsage,
         "",
         1,
         {}},
        {"wendraswap address zz",
         WENDRASWAP_PROGRAM,
         {"COM5", "115k", "img.bin", "zz", "swap"},
         nullptr,
         {},
         kWendraSwapUsage,
         "",
         1,
         {}},
        {"morrick address qq",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "qq", "16"},
         nullptr,
         {},
         kMorrickUsage,
         "",
         1,
         {}},
        {"morrick decimal size with a letter",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "2000", "16k"},
         nullptr,
         {},
         kMorrickUsage,
         "",
         1,
         {}},
        {"morrick octal size with an 8",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "2000", "018"},
         nullptr,
         {},
         kMorrickUsage,
         "",
         1,
         {}},
        {"wendra port name of 16",
         WENDRA_PROGRAM,
         {"COM5678901234567", "921k", "image.bin", "0"},
         nullptr,
         {},
         "Invalid comPortName\n",
         "",
         1,
         {}},
        {"wendra bad speed",
         WENDRA_PROGRAM,
         {"COM5", "921", "image.bin", "0"},
         nullptr,
         {},
         "Invalid baud rate\n",
         "",
         1,
         {}},
        {"wendra negotiates the speed",
         WENDRA_PROGRAM,
         {"COM5", "921k", "image.bin", "0x1000"},
         BootRom(switchesRate),
         {{"image.bin", image}},
         flashed,
         "",
         0,
         Join({0x90, 0x8B}, SerialDownload(0x1000, image, kSector)),
         Holds(0x1000, image)},
        {"wendra refuses 3m",
         WENDRA_PROGRAM,
         {"COM5", "3m", "image.bin", "0"},
         nullptr,
         {{"image.bin", image}},
         "Flashing image...DownloadImageSync error, close com port\nInvalid value\n",
         "",
         1,
         {}},
        {"wendra port name of 15",
         WENDRA_PROGRAM,
         {"COM567890123456", "115k", "image.bin", "0"},
         nullptr,
         {{"image.bin", image}},
         "Flashing image...DownloadImageSync error, close com port\nCOM port error\n",
         "",
         1,
         {}},
        {"wendra-buffered",
         WENDRA_BUFFERED_PROGRAM,
         {"COM5", "115k", "image.bin", "20"},
         BootRom(),
         {{"image.bin", image}},
         flashed,
         "",
         0,
         SerialDownload(0x20, image, kSector),
         Holds(0x20, image)},
        {"wendra-waitport sends 0xCA before every 0x5A",
         WENDRA_WAITPORT_PROGRAM,
         {"COM5", "115k", "image.bin", "20"},
         BootRom([](BootRomV1Phone::Behaviour &b) {
             // The phone waits for a byte and answers not-ready once, so the row expects 0xCA,
             // 0x5A, 0xCA before the download bytes.
             b.waitByte = true;
             b.notReadyAnswers = 1;
         }),
         {{"image.bin", image}},
         flashed,
         "",
         0,
         Join({0xCA, 0x5A, 0xCA}, SerialDownload(0x20, image, kSector)),
         Holds(0x20, image)},
        {"wendraswap usage",
         WENDRASWAP_PROGRAM,
         {"COM5", "115k", "image.bin", "0", "swap", "x"},
         nullptr,
         {},
         kWendraSwapUsage,
         "",
         1,
         {}},
        {"wendraswap plain",
         WENDRASWAP_PROGRAM,
         {"COM5", "115k", "small.bin", "40"},
         BootRom(),
         {{"small.bin", small}},
         "Flashing image..." + kBlock + "OK\n",
         "",
         0,
         SerialDownload(0x40, small, kSector),
         Holds(0x40, small)},
        {"wendraswap SWAP",
         WENDRASWAP_PROGRAM,
         {"COM5", "115k", "small.bin", "40", "SWAP"},
         BootRom(),
         {{"small.bin", small}},
         "need to do byte swapping on image\nFlashing image...Do byte swapping (size: 256)\n" + kBlock +
             "OK\n",
         "",
         0,
         SerialDownload(0x40, Swapped(small), kSector),
         Holds(0x40, Swapped(small))},
        {"wendraswap longer word",
         WENDRASWAP_PROGRAM,
         {"COM5", "115k", "small.bin", "40", "swapped"},
         BootRom(),
         {{"small.bin", small}},
         "Flashing image..." + kBlock + "OK\n",
         "",
         0,
         SerialDownload(0x40, small, kSector),
         Holds(0x40, small)},
        {"wendraswap-once with swap",
         WENDRASWAP_ONCE_PROGRAM,
         {"COM5", "460k", "small.bin", "40", "swap"},
         BootRom([](BootRomV1Phone::Behaviour &b) { b.quietStart = true; }),
         {{"small.bin", small}},
         "need to do byte swapping on image\nFlashing image...Do byte swapping (size: 256)\n" + kBlock +
             "OK\n",
         "",
         0,
         SerialDownload(0x40, Swapped(small), kSector),
         Holds(0x40, Swapped(small))},
        {"delvor usage", DELVOR_PROGRAM, {"COM5", "115k"}, nullptr, {}, kDelvorUsage, "", 1, {}},
        {"delvorflash usage", DELVORFLASH_PROGRAM, {}, nullptr, {}, kDelvorUsage, "", 1, {}},
        {"delvor bad speed",
         DELVOR_PROGRAM,
         {"COM5", "1m", "driver.bin"},
         nullptr,
         {},
         "\nInvalid baud rate\n",
         "",
         1,
         {}},
        {"delvor",
         DELVOR_PROGRAM,
         {"COM5", "921k", "driver.bin"},
         BootRom([&driver](BootRomV1Phone::Behaviour &b) {
             // Tells the phone how many driver bytes to take, here 0x180.
             b.driverSize = static_cast<uint32_t>(driver.size());
             // With this off, the Delvor row expects the driver bytes alone, while the DelvorFlash
             // row keeps the default and expects 0x8B after them.
             b.driverSpeedChange = false;
         }),
         {{"driver.bin", driver}},
         "Downloading flash driver...OK\n",
         "",
         0,
         driver,
         [driver](PhoneSide *side, const std::filesystem::path &, const Result &) {
             // The phone must hold exactly the bytes of the driver file.
             EXPECT_EQ(Rom(side).Memory()->Driver(), driver);
         }},
        {"delvorflash",
         DELVORFLASH_PROGRAM,
         {"COM5", "921k", "driver.bin"},
         BootRom([&driver](BootRomV1Phone::Behaviour &b) {
             b.driverSize = static_cast<uint32_t>(driver.size());
         }),
         {{"driver.bin", driver}},
         "Downloading flash driver...OK\n",
         "",
         0,
         Join(driver, {0x8B}),
         [driver](PhoneSide *side, const std::filesystem::path &, const Result &) {
             EXPECT_EQ(Rom(side).Memory()->Driver(), driver);
         }},
        {"delvorflash missing driver",
         DELVORFLASH_PROGRAM,
         {"COM5", "921k", "none.bin"},
         nullptr,
         {},
         "Downloading flash driver...File open error\n",
         "",
         1,
         {}},
        {"morrick usage",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "2000"},
         nullptr,
         {},
         kMorrickUsage,
         "",
         1,
         {}},
        {"morrick port name of 16",
         MORRICK_PROGRAM,
         {"COM5678901234567", "115k", "out.bin", "2000", "400"},
         nullptr,
         {},
         "Error, Invalid comPortName\n",
         "",
         1,
         {}},
        {"morrick bad speed",
         MORRICK_PROGRAM,
         {"COM5", "115k ", "out.bin", "2000", "400"},
         nullptr,
         {},
         "Invalid baud rate\n",
         "",
         1,
         {}},
        {"morrick octal size without spare",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "2000", "02000"},
         BootRom({}, memory),
         {},
         "Uploading 0x400 bytes from address 0x2000 without spare\nCapturing image..." + kBlock + kBlock +
             kBlock + kBlock + "OK\n",
         "",
         0,
         ReadBack(0x5B, 0x2000, 0x400, 4),
         [memory](PhoneSide *, const std::filesystem::path &folder, const Result &) {
             // out.bin, written in the row's working folder, must equal the memory preloaded at
             // 0x2000.
             EXPECT_EQ(FileBytes(folder / "out.bin"), memory);
         }},
        {"morrick with spare",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "2000", "0x400", "true"},
         BootRom({}, memory),
         {},
         "Uploading 0x400 bytes from address 0x2000 with spare\nCapturing image..." + kBlock + kBlock +
             kBlock + kBlock + "OK\n",
         "",
         0,
         ReadBack(0x30, 0x2000, 0x400, 4)},
        {"morrick sixth argument not exactly true",
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "2000", "1024", "TRUE"},
         BootRom({}, memory),
         {},
         "Uploading 0x400 bytes from address 0x2000 without spare\nCapturing image..." + kBlock + kBlock +
             kBlock + kBlock + "OK\n",
         "",
         0,
         ReadBack(0x5B, 0x2000, 0x400, 4)},
    };
}

} // namespace

TEST_P(SerialProgramsTest, Row) { RunRow(Rows()[static_cast<size_t>(GetParam())]); }

INSTANTIATE_TEST_SUITE_P(Serial, SerialProgramsTest, ::testing::Range(0, static_cast<int>(Rows().size())));
