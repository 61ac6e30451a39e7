// The by-hand table of docs/console.md, row by row: the shipped phone program
// started as a user starts it, the console program run against it with the
// table's command line, and both ending as the table says.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "BackgroundProgram.h"
#include "ProgramRow.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

using namespace vrdn::console::testing;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

// One row of the table: the phone simulator to start and its extra arguments, the console program
// with its command line and input files, and what both must show at the end.
struct ByHand {
    const char *name;
    std::filesystem::path phone;
    std::vector<std::string> phoneArgs; // behind --com-dir DIR --port 5
    std::filesystem::path program;
    std::vector<std::string> args;
    // Written into the program's working folder before the phone is started.
    std::vector<std::pair<std::string, Bytes>> files;
    // The program's output ends with this, and the phone's report holds this.
    std::string outEnd;
    std::string reported;
    // The phone leaves by itself (after a reset) instead of on Ctrl-C.
    bool phoneLeaves = false;
};

Bytes Text(const std::string &text) { return {text.begin(), text.end()}; }

std::vector<ByHand> Rows() {
    const Bytes image = Pattern(0x1000, 1);
    const Bytes driver = Pattern(0x1000, 2);
    const Bytes imei = Pattern(30, 3);
    const std::pair<std::string, Bytes> imageFile{"image.bin", image};
    const std::string bootrom = PHONESIM_BOOTROM_PROGRAM;
    const std::string usbcode = PHONESIM_USBCODE_PROGRAM;
    // The bootrom phone's report for the 4096-byte (0x1000) image at the rows' address "20000",
    // which shows as 0x00020000.
    const std::string flashed = "image at 0x00020000: 4096 bytes\n";
    // Pirolt's size "1000" is read as hex and comes back as 4096 bytes. Quentar's "d" speed and
    // the uploader phone's --image-size 4096 match the 4096-byte image, and its output ends with
    // the final "\n" of a successful run.
    return {
        {"wendra",
         bootrom,
         {},
         WENDRA_PROGRAM,
         {"COM5", "921k", "image.bin", "20000"},
         {imageFile},
         "OK\n",
         flashed},
        {"wendra-buffered",
         bootrom,
         {},
         WENDRA_BUFFERED_PROGRAM,
         {"COM5", "115k", "image.bin", "20000"},
         {imageFile},
         "OK\n",
         flashed},
        {"wendra-waitport",
         bootrom,
         {"--wait-byte"},
         WENDRA_WAITPORT_PROGRAM,
         {"COM5", "115k", "image.bin", "20000"},
         {imageFile},
         "OK\n",
         flashed},
        {"wendraswap",
         bootrom,
         {},
         WENDRASWAP_PROGRAM,
         {"COM5", "115k", "image.bin", "20000"},
         {imageFile},
         "OK\n",
         flashed},
        {"wendraswap-once",
         bootrom,
         {"--quiet-start"},
         WENDRASWAP_ONCE_PROGRAM,
         {"COM5", "115k", "image.bin", "20000"},
         {imageFile},
         "OK\n",
         flashed},
        {"delvor",
         bootrom,
         {"--driver-size", "4096", "--no-driver-speed-change"},
         DELVOR_PROGRAM,
         {"COM5", "921k", "driver.bin"},
         {{"driver.bin", driver}},
         "Downloading flash driver...OK\n",
         "driver: 4096 bytes\n"},
        {"delvorflash",
         bootrom,
         {"--driver-size", "4096"},
         DELVORFLASH_PROGRAM,
         {"COM5", "921k", "driver.bin"},
         {{"driver.bin", driver}},
         "Downloading flash driver...OK\n",
         "driver: 4096 bytes\n"},
        {"morrick",
         bootrom,
         {},
         MORRICK_PROGRAM,
         {"COM5", "115k", "out.bin", "20000", "0x1000"},
         {},
         "OK\n",
         ""},
        {"ulvaro",
         bootrom,
         {},
         ULVARO_PROGRAM,
         {"COM5", "115k", "-f", "image.bin", "20000"},
         {imageFile},
         " ...Done\n",
         flashed},
        {"gastrel",
         PHONESIM_HEARTBEAT_PROGRAM,
         {},
         GASTREL_PROGRAM,
         {"COM5", "115k", "77"},
         {},
         "*********The phone is in download mode now******* 77\n",
         "mode byte 0x77\n"},
        {"pirolt",
         usbcode,
         {},
         PIROLT_PROGRAM,
         {"COM5", "921k", "out.bin", "20000", "1000"},
         {},
         "OK\n",
         "read-back 0x00020000, 4096 bytes\n"},
        {"corvast",
         usbcode,
         {},
         CORVAST_PROGRAM,
         {"COM5", "921k", "image.bin", "20000"},
         {imageFile},
         "OK\n",
         "download 0x5a flags 0x00 (0x20000, 0x1000): 4096 bytes in 1 blocks\n"},
        {"brestow", usbcode, {}, BRESTOW_PROGRAM, {"COM5", "921k"}, {}, "OK\n", "(whole flash)\n"},
        {"tessiv", usbcode, {}, TESSIV_PROGRAM, {"COM5", "921k"}, {}, "OK\n", "reset 1\n", true},
        {"imvarr",
         usbcode,
         {},
         IMVARR_PROGRAM,
         {"-w", "COM5", "921k", "imei.bin"},
         {{"imei.bin", imei}},
         "OK\n",
         ""},
        {"trenlow",
         usbcode,
         {},
         TRENLOW_PROGRAM,
         {"COM5", "921k", "loop.bin", "1234"},
         {{"loop.bin", Pattern(0x100, 4)}},
         "OK\n",
         "loop-back of 0x100 bytes: 3 of 3 rounds\n"},
        {"harnet",
         usbcode,
         {},
         HARNET_PROGRAM,
         {"COM5", "115k"},
         {},
         "Enter USB Download... OK\n",
         "mode bytes 1"},
        {"sevrin",
         usbcode,
         {},
         SEVRIN_PROGRAM,
         {"COM5", "115k"},
         {},
         "Enter CAL Mode... OK\n",
         "mode bytes 1"},
        {"lathwen", usbcode, {}, LATHWEN_PROGRAM, {"dl"}, {}, "\nsuccess.", "mode bytes 1"},
        {"quentar",
         PHONESIM_UPLOADER_PROGRAM,
         {"--image-size", "4096"},
         QUENTAR_PROGRAM,
         {"COM5", "d", "1", "image.bin"},
         {imageFile},
         "\n",
         "image: 4096 bytes\n"},
        {"ambrosk",
         usbcode,
         {},
         AMBROSK_PROGRAM,
         {"-b", "table.txt"},
         {{"table.txt", Text(":command=create\n:default=true\n:endcmd\n")}},
         "unloadPartition table to address: 0x7c00000\n\b|\b. ",
         "download 0x34 flags 0x07 (0x7c00000, 0x800): 2048 bytes in 1 blocks\n"},
    };
}

class ByHandTest : public ::testing::TestWithParam<int> {};

TEST_P(ByHandTest, ProgramAgainstItsShippedPhone) {
    // Rows are rebuilt for each instance and indexed by the parameter.
    const ByHand row = Rows()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(row.name);
    // com is handed to the phone as --com-dir and to the program as VRDN_COM_DIR, so both meet at
    // its COM5 entry. folder becomes the program's working directory and holds the row's files.
    vrdn::testing::TempDir com;
    vrdn::testing::TempDir folder;
    for (const auto &[name, bytes] : row.files) {
        folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::string> phoneArgs = {"--com-dir", com.Path().string(), "--port", "5"};
    phoneArgs.insert(phoneArgs.end(), row.phoneArgs.begin(), row.phoneArgs.end());
    BackgroundProgram phone(row.phone, phoneArgs);
    ASSERT_TRUE(phone.Started());
    // The program must not start before the phone is ready on the port. Output containing " on
    // COM5 " is taken as that sign and waited for up to 10 s.
    ASSERT_TRUE(phone.WaitForOutput(" on COM5 ", 10s)) << phone.Out() << phone.Err();

    vrdn::testing::RunOptions options;
    options.env = {{"VRDN_COM_DIR", com.Path().string()}};
    options.folder = folder.Path();
    options.limit = 30s;
    const auto result = vrdn::testing::RunProgram(row.program, row.args, options);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // Checking the size first keeps the subtraction below from wrapping around, which would make
    // substr fail on a start past the end.
    ASSERT_GE(result.out.size(), row.outEnd.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - row.outEnd.size()), row.outEnd) << result.out;

    if (!row.phoneLeaves) {
        // SIGINT stands in for the Ctrl-C a user would press; the phone must still end with status
        // 0.
        phone.Signal(SIGINT);
    }
    ASSERT_TRUE(phone.Wait(10s)) << phone.Out();
    EXPECT_EQ(phone.Status(), 0) << phone.Out() << phone.Err();
    // The phone's report must contain the row's text, e.g. "mode bytes 1" for harnet or "reset 1"
    // for tessiv. Rows with an empty text only need the phone to end well.
    EXPECT_NE(phone.Out().find(row.reported), std::string::npos) << phone.Out();
    // Once the phone has ended, its COM5 entry must be gone from the com directory.
    EXPECT_FALSE(std::filesystem::exists(com.Path() / "COM5"));
}

// One test instance for each row of the table.
INSTANTIATE_TEST_SUITE_P(Table, ByHandTest, ::testing::Range(0, static_cast<int>(Rows().size())));

} // namespace
