// The interactive menu driven through standard input, one answer a line.
#include <algorithm>

#include "AmbroskFixture.h"

namespace ambrosk_test {
namespace {

// The values match FlashInfo(): shift 0x11 is 17, 0x20000 bytes a block, and 0x20000 * 0x1000
// blocks gives a maximum address of 0x20000000, which is 512 MiB.
const std::string kInfo = "\nBlock shift = 0x11\npage size = 0x800\nspare = 0x40\nPagesPerBlock size = 0x40"
                          "\nBlock size = 0x20000\nmax block = 0x1000\nMax flash address 0x20000000\n";
// The last line printed when the table goes back to the phone at kTableAddress.
const std::string kWriteBack = "unloadPartition table to address: 0x7c00000\n";

// stdout between the flash information and the write-back.
std::string Between(const std::string &out) {
    // The output must start with the flash information; rfind takes the last write-back line.
    const size_t begin = out.find(kInfo);
    const size_t end = out.rfind(kWriteBack);
    if (begin != 0 || end == std::string::npos) {
        // On a mismatch the whole output comes back in angle brackets, so the failed expectation
        // shows all of it.
        return "<" + out + ">";
    }
    return out.substr(kInfo.size(), end - kInfo.size());
}

TEST_F(AmbroskTest, MenuCreatesTheDefaultTable) {
    StartPhone(TableRecord({{"old", 0x01000000, 0x1000}}, kHead + "4K(old)"));
    // 1 creates, x is not an answer and repeats the replace question, y confirms it, y takes the
    // default, and 7 leaves the menu.
    const auto result = Run({"-ix"}, "1\nx\ny\ny\n7\n");
    EXPECT_EQ(Between(result.out), "\nCreate partition table"
                                   "\nWarning! The old partition table will be replaced, continue? y/n "
                                   "\nWarning! The old partition table will be replaced, continue? y/n "
                                   "\nUsing default? y/n ");
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(1);
    EXPECT_EQ(PhoneTable(), Exchange(TableRecord(DefaultEntries(), kDefault)));
}

TEST_F(AmbroskTest, MenuCreatesPartitionsOneByOne) {
    StartPhone(); // no table in the phone: no replace question
    const std::string answers = "1\nn\n"
                                "\nboot\n0x1000000\n0x500000\nro\ny\ny\n" // an empty name is asked again
                                "system\n-\n5M\n\nn\ny\n"                 // cancelled
                                "system\n-\n0x6400000\n\ny\nn\n7\n";
    // The answers create boot, then cancel a placed 5M system, then create a placed 0x6400000
    // system. The expected addresses are the ones the program prints and records.
    const auto result = Run({"-i"}, answers);
    const std::string created = kHead + "0x500000@0x1000000(boot)ro";
    EXPECT_EQ(Between(result.out),
              "\nCreate partition table\nUsing default? y/n "
              "\nCreating new partition 1:\nEnter Partition Name(1-16 characters): "
              "\nParition name cannot be empty!Enter Partition Name(1-16 characters): "
              "Enter Parition Start Address(0xnnnn): Enter Parition Size(0xnnnn): "
              "Enter Parition Attributes(ro/lk): \nconfirm: y/n \n" +
                  created +
                  "\npartition 1 created\ncreate next partition: y/n "
                  "\nCreating new partition 2:\nEnter Partition Name(1-16 characters): "
                  "Enter Parition Start Address(0xnnnn): Enter Parition Size(0xnnnn): "
                  "Enter Parition Attributes(ro/lk): \nblockAlignedAddr = 0x7c20000, lastlen = 0x500000"
                  "\nconfirm: y/n \npartition 2 cancelled\ncreate next partition: y/n "
                  "\nCreating new partition 2:\nEnter Partition Name(1-16 characters): "
                  "Enter Parition Start Address(0xnnnn): Enter Parition Size(0xnnnn): "
                  "Enter Parition Attributes(ro/lk): \nblockAlignedAddr = 0x8120000, lastlen = 0x6400000"
                  "\nconfirm: y/n \n" +
                  created + ",0x6400000@0x8120000(system)\npartition 2 created\ncreate next partition: y/n ");
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(1);
    EXPECT_EQ(PhoneTable(),
              Exchange(TableRecord({{"boot", 0x01000000, 0x500000, 1}, {"system", 0x08120000, 0x6400000}},
                                   created + ",0x6400000@0x8120000(system)")));
}

TEST_F(AmbroskTest, MenuShowsTheTable) {
    StartPhone(TableRecord({{"bootloader", 0x01000000, 0x80000, 1, 0x1234},
                            {"abcdefghijklmnop", 0x01080000, 0x80000, 3},
                            {"odd", 0x01100000, 0x200000, 9}},
                           kHead + "x"));
    // 4 shows the table, and 7 leaves the menu. A 16-character name fills its column with no
    // padding, and attribute values 1 and 3 are shown as words.
    const auto result = Run({"-i"}, "4\n7\n");
    EXPECT_EQ(Between(result.out), "\nshow partition table"
                                   "\n\nPrint Partition Table:\n======================\n"
                                   "\nName            \tAddress   \tSize      \tAttribute \tUsed      \n"
                                   "\nbootloader      \t0x1000000 \t0x80000   \tro        \t0x1234    "
                                   "\nabcdefghijklmnop\t0x1080000 \t0x80000   \tro+lock   \t0x0       "
                                   "\nodd             \t0x1100000 \t0x200000  \t0x0       "
                                   "\n\n\ncmdline: " +
                                       kHead + "x");
    ExpectWrittenBack(1);
}

TEST_F(AmbroskTest, MenuSelectionsAndInvalidInput) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    // x and 0: invalid; 9: silently again; 2: append; 5 with an empty word;
    // 5 with a missing name; 3 answered n.
    const auto result = Run({"-i"}, "x\n0\n9\n2\n5\n\n5\nnone\n3\nn\n7\n");
    EXPECT_EQ(Between(result.out),
              "\nInvalid input.\nInvalid input.\nappend a partition"
              "\nEnter Partition Name:\nError, Empty partition name"
              "\nEnter Partition Name:\nError, partition none is not found."
              "\nWarning!Delete partition table will cause the device unbootable, confirm(y/n): ");
    EXPECT_EQ(result.status, 0); // the last selection (3, n) gave 0
    // No erase happened, because neither 5 named an existing partition.
    EXPECT_TRUE(phone_->Erases().empty());
    ExpectWrittenBack(1);
}

TEST_F(AmbroskTest, MenuErasesAndFlashes) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    const std::string image(3000, 'k');
    File("kpanic.img", image);
    // Only the first word of "cache extra" is taken, so the erase covers the cache entry from
    // 0x08E00000 for 0x4600000 bytes.
    const auto result = Run({"-i"}, "5\ncache extra\n6\nkpanic\nkpanic.img\n7\n");
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(phone_->Erases().size(), 1u);
    EXPECT_EQ(phone_->Erases()[0].start, 0x08E00000u);
    EXPECT_EQ(phone_->Erases()[0].end, 0x08E00000u + 0x4600000u);
    const auto transfers = phone_->Transfers();
    // One transfer writes the image and the other is the table write-back.
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].id, 0x34);
    EXPECT_EQ(transfers[0].flags, 7);
    EXPECT_EQ(transfers[0].param1, 0x01100000u);
    EXPECT_EQ(transfers[0].param2, 3000u);
    const Bytes flashed = phone_->ReadMemory(0x01100000, 3000);
    EXPECT_EQ(std::string(flashed.begin(), flashed.end()), image);
    ExpectWrittenBack(1);
    auto entries = DefaultEntries();
    // The flash records 3000 bytes as written in the kpanic entry of the table.
    entries[2].written = 3000;
    EXPECT_EQ(PhoneTable(), Exchange(TableRecord(entries, kDefault)));
}

TEST_F(AmbroskTest, MenuLoopBackSendsTheCountedPattern) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    // 0 and 0x80000 send nothing.
    const auto result = Run({"-i"}, "8\n0\n8\n524288\n8\n300\n7\n");
    // The phone takes everything behind the loop-back start as loop data,
    // the write-back too, which then waits for an answer in vain.
    EXPECT_NE(result.out.find("\nError, failed to write partition table back to device."), std::string::npos);
    EXPECT_EQ(phone_->SizedLoopbackStarts(), 1u);
    const Bytes received = console_->Received();
    Bytes pattern;
    // Byte i of the pattern is (i + 1) % 256, so it runs 1 to 255, then 0, then ends at 300 % 256
    // = 44 = 0x2C.
    for (int i = 0; i < 300; ++i) {
        pattern.push_back(static_cast<uint8_t>((i + 1) % 256));
    }
    ASSERT_NE(std::search(received.begin(), received.end(), pattern.begin(), pattern.end()), received.end());
    EXPECT_EQ(pattern[254], 0xFF);
    EXPECT_EQ(pattern[255], 0x00);
    EXPECT_EQ(pattern[299], 0x2C);
    // Behind the 0x3D packet come the 300 bytes (and then the write-back).
    const auto packet = std::search(received.begin(), received.end(), pattern.begin(), pattern.end()) - 16;
    EXPECT_EQ(*packet, 0x3D);
}

TEST_F(AmbroskTest, MenuLoopBackTakesTheWholeAnswerAsTheCount) {
    const std::string prompt = "Enter number of bytes to send to target: ";
    const std::pair<std::string, std::string> refused[] = {
        {"abc", "\nError, invalid number of bytes \"abc\"."},
        {"-5", "\nError, invalid number of bytes \"-5\"."},
        {"30x", "\nError, invalid number of bytes \"30x\"."},
        {"", "\nError, invalid number of bytes \"\"."},
    };
    // Each refused answer fails the run with kFailed (255), starts no loop-back and still writes
    // the table back once.
    for (const auto &[answer, message] : refused) {
        StartPhone(TableRecord(DefaultEntries(), kDefault));
        const auto result = Run({"-i"}, "8\n" + answer + "\n7\n");
        EXPECT_EQ(Between(result.out), prompt + message);
        EXPECT_EQ(result.status, kFailed) << answer;
        EXPECT_EQ(phone_->SizedLoopbackStarts(), 0u);
        ExpectWrittenBack(1);
    }
    // Counts out of range send nothing and are no failure.
    for (const std::string answer : {"0", "524288", "99999999999999999999999"}) {
        StartPhone(TableRecord(DefaultEntries(), kDefault));
        const auto result = Run({"-i"}, "8\n" + answer + "\n7\n");
        EXPECT_EQ(Between(result.out), prompt);
        EXPECT_EQ(result.status, 0) << answer;
        ExpectWrittenBack(1);
    }
}

TEST_F(AmbroskTest, EndOfInputLeavesTheMenuAndFailsAQuestion) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    // Empty input leaves the menu with 0, and input that ends in the middle of a question fails.
    // The same phone sees all three runs, so three write-backs are expected.
    auto result = Run({"-i"}, "");
    EXPECT_EQ(result.status, 0);
    result = Run({"-i"}, "1\ny\n");
    EXPECT_EQ(result.status, kFailed);
    result = Run({"-i"}, "6\nboot\n");
    EXPECT_EQ(result.status, kFailed);
    ExpectWrittenBack(3);
}

} // namespace
} // namespace ambrosk_test
