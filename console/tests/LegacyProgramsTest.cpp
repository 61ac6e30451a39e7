/*
 * Table tests for Harnet, Sevrin and Ulvaro, plus one test that measures real elapsed time. The
 * Harnet and Sevrin rows expect one mode byte echoed back by an Answers script. Ulvaro rows that
 * write an image run against a BootRomV1Phone built by BootRom, and Holds checks what the phone's
 * memory holds at the target address. RunRow carries out each row, and the suite is instantiated
 * over the index range of Rows().
 */
#include <gtest/gtest.h>

#include <memory>

#include "ConsolePhone.h"
#include "ProgramRow.h"
#include "phonesim/BootRomMemory.h"
#include "phonesim/BootRomV1Phone.h"

using namespace vrdn::console::testing;
using vrdn::phonesim::BootRomV1Phone;
using vrdn::phonesim::PhoneSide;

namespace {

// Harnet and Sevrin print their usage for any argument count other than two; the Sevrin row passes
// a single argument.
const std::string kHarnetUsage = "\nVeradyne USB download mode utility version 1.0.0.0"
                                 "\nUsage:  Harnet port buadrate\n\n\tport:\t\tCOM port number"
                                 "\n\tbuadrate:\tBaudrate (for example 406k)";
const std::string kSevrinUsage = "\nVeradyne calibration mode utility version 1.0.0.0"
                                 "\nUsage:  Sevrin port buadrate\n\n\tport:\t\tCOM port number"
                                 "\n\tbuadrate:\tBaudrate (for example 406k)";
// Ulvaro prints this when -b has no image or -f lacks an address that parses as a number; an
// unknown option such as -x prints nothing and exits 1.
const std::string kUlvaroUsage = "\n\nUsage:  Ulvaro -[b, f] [image] [address]\n";

// Each call of the returned factory builds a fresh BootRomV1Phone whose only sector size, and its
// default, is sectorSize.
std::function<std::shared_ptr<PhoneSide>()> BootRom(uint32_t sectorSize) {
    return [sectorSize] {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.sectorSizes = {sectorSize};
        behaviour.defaultSectorSize = sectorSize;
        return std::make_shared<BootRomV1Phone>(behaviour);
    };
}

// The image the boot ROM holds at address.
std::function<void(PhoneSide *, const std::filesystem::path &, const vrdn::testing::ProgramResult &)>
Holds(uint32_t address, std::vector<uint8_t> image) {
    return [address, image](PhoneSide *side, const std::filesystem::path &,
                            const vrdn::testing::ProgramResult &) {
        // The cast is not checked, so only rows whose phone factory is BootRom may use this
        // callback.
        EXPECT_EQ(static_cast<BootRomV1Phone *>(side)->Memory()->ImageAt(address), image);
    };
}

class LegacyProgramsTest : public ::testing::TestWithParam<int> {};

std::vector<ProgramRow> Rows() {
    // data is 0x200 bytes, two 0x100-byte sectors, so the boot row prints two progress marks.
    const auto data = Pattern(0x200, 1);
    // The boot file is data behind an eight-byte header. The row expects only data to be
    // downloaded to and held at 0x10, so the header never reaches the phone as image bytes.
    const auto boot = Join({0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00}, data);
    // flash is 0x90 bytes, which fits one 0x100 sector, so its row prints a single progress mark.
    const auto flash = Pattern(0x90, 7);
    // The rows show these rules. A 16-character port name is refused before any port is opened,
    // while 15 characters are tried. A speed needs its suffix, so "115" and "115K " are refused. A
    // regular file given as the port is left alone. A missing image still prints Done but exits 1.
    return {
        {"harnet without arguments", HARNET_PROGRAM, {}, nullptr, {}, kHarnetUsage, "", 1, {}},
        {"harnet with three arguments",
         HARNET_PROGRAM,
         {"COM5", "115k", "x"},
         nullptr,
         {},
         kHarnetUsage,
         "",
         1,
         {}},
        {"harnet echo",
         HARNET_PROGRAM,
         {"COM5", "115k"},
         Answers({{{'u'}, {'u'}}}),
         {},
         "Enter USB Download... OK\n",
         "",
         0,
         {'u'}},
        {"harnet wrong echo",
         HARNET_PROGRAM,
         {"COM5", "921k"},
         Answers({{{'u'}, {'c'}}}),
         {},
         "Enter USB Download... Failed to receive echo command - 0x0\nSynchronization error\n",
         "",
         1,
         {'u'}},
        {"harnet silence",
         HARNET_PROGRAM,
         {"COM5", "115k"},
         nullptr,
         {},
         "Enter USB Download... TOOL_ReadComPortWithTimeout timeout = 10!\n"
         "Failed to receive echo command - 0xd4\nTimeout\n",
         "",
         1,
         {'u'}},
        {"harnet port name of 16",
         HARNET_PROGRAM,
         {"COM5678901234567", "115k"},
         nullptr,
         {},
         "Invalid comPortName\n",
         "",
         1,
         {}},
        {"harnet port name of 15",
         HARNET_PROGRAM,
         {"COM567890123456", "115k"},
         nullptr,
         {},
         "Enter USB Download... COM port error\n",
         "",
         1,
         {}},
        {"harnet bare number speed",
         HARNET_PROGRAM,
         {"COM5", "115"},
         nullptr,
         {},
         "Invalid baud rate\n",
         "",
         1,
         {}},
        {"harnet missing port",
         HARNET_PROGRAM,
         {"COM9", "115k"},
         nullptr,
         {},
         "Enter USB Download... COM port error\n",
         "",
         1,
         {}},
        {"harnet regular file as port",
         HARNET_PROGRAM,
         {"./plain.txt", "115k"},
         nullptr,
         {{"plain.txt", {'k', 'e', 'e', 'p'}}},
         "Enter USB Download... COM port error\n",
         "",
         1,
         {},
         [](PhoneSide *, const std::filesystem::path &folder, const vrdn::testing::ProgramResult &) {
             // plain.txt still has its four bytes, so trying it as a port neither truncates it nor
             // writes to it.
             EXPECT_EQ(std::filesystem::file_size(folder / "plain.txt"), 4u);
         }},
        {"sevrin without arguments", SEVRIN_PROGRAM, {"COM5"}, nullptr, {}, kSevrinUsage, "", 1, {}},
        {"sevrin echo",
         SEVRIN_PROGRAM,
         {"COM5", "3m"},
         Answers({{{'c'}, {'c'}}}),
         {},
         "Enter CAL Mode... OK\n",
         "",
         0,
         {'c'}},
        {"ulvaro without arguments",
         ULVARO_PROGRAM,
         {"COM5", "115k", "-b"},
         nullptr,
         {},
         kUlvaroUsage,
         "",
         1,
         {}},
        {"ulvaro -f without address",
         ULVARO_PROGRAM,
         {"COM5", "115k", "-f", "flash.bin"},
         nullptr,
         {{"flash.bin", flash}},
         kUlvaroUsage,
         "",
         1,
         {}},
        {"ulvaro -f with an address that is no number",
         ULVARO_PROGRAM,
         {"COM5", "115k", "-f", "flash.bin", "1o00"},
         nullptr,
         {{"flash.bin", flash}},
         kUlvaroUsage,
         "",
         1,
         {}},
        {"ulvaro other option",
         ULVARO_PROGRAM,
         {"COM5", "115k", "-x", "flash.bin"},
         nullptr,
         {},
         "",
         "",
         1,
         {}},
        {"ulvaro port name of 16",
         ULVARO_PROGRAM,
         {"COM5678901234567", "115k", "-b", "boot.bin"},
         nullptr,
         {},
         "Invalid comPortName\n",
         "",
         1,
         {}},
        {"ulvaro bad speed",
         ULVARO_PROGRAM,
         {"COM5", "115K ", "-b", "boot.bin"},
         nullptr,
         {},
         "Invalid baud rate\n",
         "",
         1,
         {}},
        {"ulvaro boot image",
         ULVARO_PROGRAM,
         {"COM5", "115k", "-b", "boot.bin"},
         BootRom(0x100),
         {{"boot.bin", boot}},
         "USB Flashing ...boot.bin\b|\b. \b|\b.  ...Done\n",
         "",
         0,
         SerialDownload(0x10, data, 0x100),
         Holds(0x10, data)},
        {"ulvaro flash image",
         ULVARO_PROGRAM,
         {"COM5", "921k", "-f", "flash.bin", "1000"},
         BootRom(0x100),
         {{"flash.bin", flash}},
         "USB Flashing ...flash.bin\b|\b.  ...Done\n",
         "",
         0,
         SerialDownload(0x1000, flash, 0x100),
         Holds(0x1000, flash)},
        {"ulvaro missing image",
         ULVARO_PROGRAM,
         {"COM5", "115k", "-f", "none.bin", "1000"},
         nullptr,
         {},
         "USB Flashing ...none.bin\n\nImage download error: Closing ComPort\n ...Done\n",
         "",
         1,
         {}},
    };
}

} // namespace

// Each test takes one row by index from a freshly built table.
TEST_P(LegacyProgramsTest, Row) { RunRow(Rows()[static_cast<size_t>(GetParam())]); }

INSTANTIATE_TEST_SUITE_P(Legacy, LegacyProgramsTest, ::testing::Range(0, static_cast<int>(Rows().size())));

// Kept out of the table because it checks elapsed time: with no phone attached, Harnet should wait
// out its own ten-second read timeout before giving up.
TEST(LegacyProgramsRealTimeTest, HarnetGivesUpAfterTenSecondsOfSilence) {
    ConsolePhone phone(nullptr);
    const auto result = phone.Run(HARNET_PROGRAM, {"COM5", "115k"});
    EXPECT_EQ(result.out, "Enter USB Download... TOOL_ReadComPortWithTimeout timeout = 10!\n"
                          "Failed to receive echo command - 0xd4\nTimeout\n");
    EXPECT_EQ(result.status, 1);
    // At least 9.5 seconds shows the wait was not cut short, and the 30-second limit still catches
    // a run that hangs.
    EXPECT_GE(result.seconds, 9.5);
    EXPECT_LT(result.seconds, 30.0);
}
