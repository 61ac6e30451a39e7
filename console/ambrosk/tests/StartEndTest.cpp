// Start and end of the program at process level: options, Carvolt, the
// port, the flash information, the table received and written back.
#include <unistd.h>

#include "AmbroskFixture.h"

namespace ambrosk_test {
namespace {

// The stdout of every help case below; the usage text itself goes to stderr.
const std::string kVersionLine = "\nVeradyne PC flashing utility for Android platform version 1.0.1.5";
const std::string kUsage = "Usage: ambrosk <option>\n\noption:\n  -i                  start the utility in "
                           "interactive mode\n  -b script_file      start batch processing specified in "
                           "script_file\n  -h                  display this help info\n";
const std::string kNoPort =
    "\nError, USB to Serial driver is not loaded, check to make sure the target is in USB "
    "download mode, Exit.";
const std::string kInfo = "\nBlock shift = 0x11\npage size = 0x800\nspare = 0x40\nPagesPerBlock size = 0x40"
                          "\nBlock size = 0x20000\nmax block = 0x1000\nMax flash address 0x20000000\n";
const std::string kMenu =
    "\n\nFlash Partition Utility\n=========================\n\n1. Create Partition Table\n2. "
    "Append a new Partition\n3. Delete Partition Table\n4. Display Partition Table\n5. "
    "Erase A Partition\n6. Flash Partition\n7. Exit\n8. Loop Back Test\n\nSelect: ";
// Printed at exit in the interactive runs below, also in those where ExpectWrittenBack(0) shows
// that no table was written.
const std::string kWriteBack = "unloadPartition table to address: 0x7c00000\n";

// One command line with the exact stdout and stderr it must give.
struct OptionCase {
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

// Each case must end with kFailed before any menu. No arguments, '-h' and '-help' show help, a
// bare 'i' and '-x' are invalid, and '-b' lacks its script.
TEST_F(AmbroskTest, OptionsThatEndBeforeAnyPortIsTouched) {
    StartPhone();
    const OptionCase cases[] = {
        {{}, kVersionLine, kUsage},
        {{"-h"}, kVersionLine, kUsage},
        {{"-help"}, kVersionLine, kUsage},
        {{"-b"}, "\nError, script file is missing.", ""},
        {{"-x"}, "\nError, Invalid option. please type -h option for help.", ""},
        {{"i"}, "\nError, Invalid option. please type -h option for help.", ""},
    };
    for (const OptionCase &c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, kFailed);
    }
    // Over all six runs no byte reached the phone console, so none of them opened the port.
    EXPECT_TRUE(console_->Received().empty());
}

TEST_F(AmbroskTest, WithoutCarvoltOrWithoutAPhoneNoPortIsTouched) {
    StartPhone();
    // The working folder holds a Carvolt that would find the phone: never taken.
    std::filesystem::copy_file(CARVOLT_LIBRARY, console_->Folder() / "libcarvolt.so");
    // After Tree with an empty argument, the load reports code 2 and then the missing-port text.
    Tree("");
    auto result = Run({"-i"}, "7\n");
    EXPECT_EQ(result.out, "\nError, Failed to load carvolt with error code = 2" + kNoPort);
    EXPECT_EQ(result.status, kFailed);

    Tree(FAKE_NIMREL_GARBAGE); // a file the loader refuses
    result = Run({"-i"}, "7\n");
    EXPECT_EQ(result.out, "\nError, Failed to load carvolt with error code = 8" + kNoPort);

    Tree(NIMREL_LIBRARY); // a library without PortEnumeration
    result = Run({"-i"}, "7\n");
    // The library loads but the symbol lookup fails, and that prints its own line before the
    // missing-port text.
    EXPECT_EQ(result.out, "\nmyPortEnumFunc is null" + kNoPort);

    // With an empty COM folder there is no load error, but no phone is found, so only the
    // missing-port text is printed.
    vrdn::testing::TempDir emptyCom;
    Tree();
    result = Run({"-i"}, "7\n", emptyCom.Path());
    EXPECT_EQ(result.out, kNoPort);
    EXPECT_EQ(result.status, kFailed);
    EXPECT_TRUE(console_->Received().empty());
}

TEST_F(AmbroskTest, APortThatDoesNotOpen) {
    StartPhone();
    // COM7 is the phone by its description but no serial line.
    vrdn::testing::TempDir com;
    // A link to /dev/null is no serial line, so the serial open reports code 25 and the port,
    // printed as com7, is not used.
    std::filesystem::create_symlink("/dev/null", com.Path() / "COM7");
    com.WriteFile("COM7.desc", "Veradyne USB to Serial\n");
    const auto result = Run({"-i"}, "7\n", com.Path());
    EXPECT_EQ(result.out, "\nTOOL_OpenSerialPort: Error, COM Port open failed with error code = 25"
                          "\nError, Unable to open the COM Port com7");
    EXPECT_EQ(result.status, kFailed);
}

TEST_F(AmbroskTest, FlashInformationWithoutBlocksFailsAndClosesThePort) {
    // One geometry with block size 0 and one with block count 0, taking FlashInfo's arguments in
    // the order the geometry test below uses.
    for (const Bytes &info : {FlashInfo(0, 0x1000), FlashInfo(0x20000, 0)}) {
        StartPhone(TableRecord(DefaultEntries(), kDefault), info);
        const auto result = Run({"-i"}, "7\n");
        EXPECT_EQ(result.out, "\nError, failed to get the flash device info.");
        EXPECT_EQ(result.status, kFailed);
        // One flash request and no upload: the program stops before reading the table.
        EXPECT_EQ(phone_->FlashInfoRequests(), 1u);
        EXPECT_TRUE(phone_->Uploads().empty());
    }
}

// Max flash address is block size times block count kept beyond 32 bits: 0x20000 x 0x7FFF =
// 0xFFFE0000, 0x20000 x 0x8000 = 0x100000000, and 0x40000 x 0xFFFFFFFF = 0x3FFFFFFFC0000.
TEST_F(AmbroskTest, MaxFlashAddressIsPrintedWhole) {
    struct Geometry {
        uint32_t blockSize;
        uint32_t blockCount;
        std::string printed;
    };
    const Geometry cases[] = {
        {0x20000, 0x7FFF, "\nBlock size = 0x20000\nmax block = 0x7fff\nMax flash address 0xfffe0000\n"},
        {0x20000, 0x8000, "\nBlock size = 0x20000\nmax block = 0x8000\nMax flash address 0x100000000\n"},
        {0x40000, 0xFFFFFFFF,
         "\nBlock size = 0x40000\nmax block = 0xffffffff\nMax flash address 0x3fffffffc0000\n"},
    };
    for (const Geometry &c : cases) {
        StartPhone(TableRecord(DefaultEntries(), kDefault), FlashInfo(c.blockSize, c.blockCount));
        const auto result = Run({"-i"}, "7\n");
        EXPECT_NE(result.out.find(c.printed), std::string::npos) << result.out;
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(AmbroskTest, AnInvalidTableIsNeitherLoadedNorWrittenBack) {
    // Each record breaks one rule: the count and its copy differ, the signature is changed, the
    // count is 0, or the count is 16, one above the fifteen the parser accepts.
    const Bytes invalid[] = {
        TableRecord(DefaultEntries(), kDefault, 6),                                    // counts differ
        TableRecord(DefaultEntries(), kDefault, -1, 0xBABEFACF),                       // signature
        TableRecord({}, kDefault),                                                     // count 0
        TableRecord(std::vector<Entry>(16, Entry{"p", 0x01000000, 0x1000}), kDefault), // count 16
    };
    for (const Bytes &table : invalid) {
        StartPhone(table);
        const auto result = Run({"-i"}, "4\n7\n");
        EXPECT_EQ(result.out, kInfo +
                                  "\nshow partition table\nshowPartitionTable: Error, the partition table is "
                                  "not loaded.\n" +
                                  kWriteBack);
        // The menu goes to stderr, once before '4' and once before '7'.
        EXPECT_EQ(result.err, kMenu + kMenu);
        EXPECT_EQ(result.status, kFailed); // the last selection, "4", failed
        // The table is still read once, 2048 bytes from kTableAddress, and none is written back.
        ASSERT_EQ(phone_->Uploads().size(), 1u);
        EXPECT_EQ(phone_->Uploads()[0].address, kTableAddress);
        EXPECT_EQ(phone_->Uploads()[0].size, 2048u);
        ExpectWrittenBack(0);
    }
}

TEST_F(AmbroskTest, AValidTableIsWrittenBackOnceAsReceived) {
    // Counts 3 and 4 differ in the count but not its copy... both the same here.
    for (int count : {1, 7, 15}) {
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i) {
            entries.push_back({"p" + std::to_string(i), 0x01000000u + 0x100000u * i, 0x100000, 0, 7});
        }
        // The command line fills its 1024-byte field with no NUL, and whatever the program keeps
        // of it must go back unchanged.
        const Bytes table = TableRecord(entries, std::string(1024, 'c'), -1, 0xBABEFACE, 1024);
        StartPhone(table);
        const auto result = Run({"-i"}, "7\n");
        EXPECT_EQ(result.status, 0);
        ExpectWrittenBack(1);
        EXPECT_EQ(PhoneTable(), Exchange(table));
    }
}

TEST_F(AmbroskTest, DeletedTableIsErasedAndNotWrittenBack) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    // Both deletes are confirmed and both print the warning, but the second finds no table and
    // gives the not-exist message instead of erasing again.
    const auto result = Run({"-i"}, "3\ny\n3\ny\n7\n");
    EXPECT_EQ(result.out,
              kInfo +
                  "\nWarning!Delete partition table will cause the device unbootable, confirm(y/n): "
                  "\nWarning!Delete partition table will cause the device unbootable, confirm(y/n): "
                  "\nPartiton Table is not exist." +
                  kWriteBack);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(phone_->Erases().size(), 1u);
    // The erase covers one block, 0x07C00000 to 0x07C20000, matching the 0x20000 block size that
    // kInfo prints.
    EXPECT_EQ(phone_->Erases()[0].start, 0x07C00000u);
    EXPECT_EQ(phone_->Erases()[0].end, 0x07C20000u);
    ExpectWrittenBack(0);
}

} // namespace
} // namespace ambrosk_test
