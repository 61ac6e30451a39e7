// Text and XML scripts at process level: create, flash, erase and their
// failures, against the phone of the USB code set.

#include <sys/stat.h>

#include "AmbroskFixture.h"

namespace ambrosk_test {
namespace {

// Runs the ambrosk console as a process against the fixture's simulated phone and checks batch
// scripts passed with -b, in both the text and the XML format, plus a few interactive runs fed
// through standard input. Each case starts the phone with a received table, writes the script and
// image files into the console folder, runs the console, then checks the printed output, the exit
// status, how many times the table went back to the phone and which bytes it holds. Expected
// tables are built with TableRecord and Exchange. Raw records are read with GetLe32 at fixed
// offsets: magic at 0, command-line length at 12, command line from 16, and 32-byte entries from
// 1040, with the written size at entry offset 28. A failed text create or flash still exits 0,
// while the XML and menu paths exit kFailed.
const std::string kGroups = ":command=create\n"
                            "name=boot\nlength=0x500000\naddress=0x1000000\nattribute=ro\n"
                            "# the next one goes behind the table\n"
                            "name=system\nlength=0x6400000\naddress=-\nattribute=\n"
                            "\n"
                            "name=cache\nlength=5M\naddress=-\nattribute=\n"
                            "name=data\nlength=0x100000\naddress=-\nattribute=lk\n"
                            "name=userdata\nlength=-\naddress=-\nattribute=\n"
                            ":endcmd\n";
// Explicit addresses stay as given, and each "-" address continues from the previous end. After
// boot, system is placed at 0x7c20000. It ends at 0x7c20000+0x6400000=0xe020000, where cache
// starts. Cache ends 5 MiB later at 0xe520000, and data ends at 0xe620000. The final "-" length
// gives userdata 0x119e0000 bytes, so it ends at 0x20000000, the top of the flash. In
// kGroupsEntries, attribute ro is stored as 1 and lk as 2.
const std::string kGroupsCmdline = kHead + "0x500000@0x1000000(boot)ro,0x6400000@0x7c20000(system),"
                                           "5M@0xe020000(cache),0x100000@0xe520000(data)lk,-(userdata)";
// "5M" places the next partition 5 MiB on, not 5 bytes (which would put
// "data" at 0xe040000, inside "cache").
const std::vector<Entry> kGroupsEntries = {{"boot", 0x01000000, 0x500000, 1},
                                           {"system", 0x07C20000, 0x6400000},
                                           {"cache", 0x0E020000, 0x500000},
                                           {"data", 0x0E520000, 0x100000, 2},
                                           {"userdata", 0x0E620000, 0x119E0000}};

// Replaces every '\n' with "\r\n" and copies all other characters as they are, so one script can
// be checked with both line endings.
std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// Wraps command elements in the UsbDownload root element that the XML path loads; an empty
// argument gives a document with no commands.
std::string Xml(const std::string &commands) {
    return "<UsbDownload version=\"1\">" + commands + "</UsbDownload>";
}

// The script's first line is a '#' comment. ":default=true" asks for the built-in table, and the
// record sent back must match DefaultEntries with kDefault as its command line.
TEST_F(AmbroskTest, TextScriptCreatesTheDefaultTable) {
    StartPhone();
    File("s.txt", "# default table\n:command=create\n:default=true\n:endcmd\n");
    const auto result = Run({"-b", "s.txt"});
    EXPECT_NE(result.out.find("\ncreate partition:\nusing default partition Done"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(1);
    EXPECT_EQ(PhoneTable(), Exchange(TableRecord(DefaultEntries(), kDefault)));
}

TEST_F(AmbroskTest, TextScriptGroupsWithExplicitAndPlacedAddressesLfAndCrlf) {
    // Each pass restarts the phone, so ExpectWrittenBack(1) counts only that pass's write-back.
    for (const std::string &script : {kGroups, Crlf(kGroups)}) {
        StartPhone();
        File("s.XML", script); // read as a text script
        const auto result = Run({"-b", "s.XML"});
        EXPECT_NE(result.out.find("\ncreate partition: Done"), std::string::npos) << result.out;
        EXPECT_EQ(result.status, 0);
        ExpectWrittenBack(1);
        EXPECT_EQ(PhoneTable(), Exchange(TableRecord(kGroupsEntries, kGroupsCmdline)));
    }
}

// One refused script and the output fragment expected between "create partition:" and the
// write-back message.
struct FailedCreate {
    std::string script;
    std::string message;
};

// Every case starts from a one-entry table named "old", and that same record must come back. A
// refused create therefore leaves the phone's table as it was received.
TEST_F(AmbroskTest, AFailedTextCreateKeepsTheReceivedTableAndExitsZero) {
    const std::string construct = "\nError, failed to construct  partition table, exit!";
    const std::string refused = "\nError, failed to update the partition table.";
    // Each failure prints its reason and no "Done" before the table goes
    // back unchanged.
    const FailedCreate cases[] = {
        {":command=create\nlength=1M\naddress=0x1000000\n:endcmd\n",
         "\nconstructPartitionInfo: Error, partition name must be specified" + construct},
        {":command=create\nname=a\naddress=0x1000000\n:endcmd\n",
         "\nconstructPartitionInfo: Error, partition length must be specified" + construct},
        {":command=create\nname=a\nlength=1M\n:endcmd\n",
         "\nconstructPartitionInfo: Error, partition start address must be specified" + construct},
        {":command=create\n:default=true\n",
         "\nusing default partition\nError, end of command keyword is not found."},
        // Parsed and refused: a size below a page, a seventeen-letter name,
        // no flash left for "-".
        {":command=create\nname=a\nlength=256\naddress=0x1000000\nattribute=\n:endcmd\n", refused},
        {":command=create\nname=abcdefghijklmnopq\nlength=1M\naddress=0x1000000\nattribute=\n:endcmd\n",
         refused},
        {":command=create\nname=a\nlength=0x20000000\naddress=0\nattribute=\n"
         "name=b\nlength=-\naddress=-\nattribute=\n:endcmd\n",
         refused},
    };
    // The table is rebuilt on every pass because StartPhone takes ownership of a fresh received
    // record.
    for (const FailedCreate &c : cases) {
        const Bytes received = TableRecord({{"old", 0x01000000, 0x100000}}, kHead + "1M@0x1000000(old)");
        StartPhone(received);
        File("s.txt", c.script);
        const auto result = Run({"-b", "s.txt"});
        // The message must run straight into "unloadPartition table to address: ". This proves
        // nothing else is printed between the refusal and the write-back.
        EXPECT_NE(result.out.find("\ncreate partition:" + c.message + "unloadPartition table to address: "),
                  std::string::npos)
            << result.out;
        // Checks the whole output for " Done", not just the matched fragment, so no partition line
        // of the failed create may report success.
        EXPECT_EQ(result.out.find(" Done"), std::string::npos) << result.out;
        EXPECT_EQ(result.status, 0);
        ExpectWrittenBack(1);
        EXPECT_EQ(PhoneTable(), Exchange(received));
    }
}

// Shared by the typo and FIFO tests. args selects -b with a file or -i with the menu, and status
// is the exit code expected for that path.
struct TypoCase {
    std::vector<std::string> args;
    std::string script; // s.txt, s.xml or the menu's answers
    std::string message;
    int status;
};

// Text cases expect exit 0, while the XML and interactive cases expect kFailed. All cases still
// send the received "old" table back unchanged.
TEST_F(AmbroskTest, APartitionFieldWithATypoIsRefusedBeforeTheTableIsBuilt) {
    // The command line's reader would take the digits before the typo (or
    // none) and commit an entry the script never asked for.
    const std::string construct = "\nError, failed to construct  partition table, exit!";
    // A well-formed boot entry comes first, so the typo sits in a later entry while an earlier one
    // has already parsed.
    const std::string boot = "name=boot\nlength=0x500000\naddress=0x1000000\nattribute=ro\n";
    // Builds a create script whose second entry, system, takes the given length and address
    // strings verbatim.
    const auto text = [&](const std::string &length, const std::string &address) {
        return ":command=create\n" + boot + "name=system\nlength=" + length + "\naddress=" + address +
               "\nattribute=\n:endcmd\n";
    };
    // The XML form carries only the system partition, and its attributes are address and length.
    const auto xml = [](const std::string &length, const std::string &address) {
        return Xml("<Command name=\"create\"><Partition name=\"system\" address=\"" + address +
                   "\" length=\"" + length + "\"/></Command>");
    };
    // Expected message for a refused length. The field is quoted exactly as written in the script.
    const auto length = [](const std::string &field) {
        return "\nError, invalid partition length \"" + field + "\".";
    };
    const auto address = [](const std::string &field) {
        return "\nError, invalid partition address \"" + field + "\".";
    };
    // The rejected fields include hex with trailing letters, a letter O in place of a zero, a
    // negative number, a unit other than a bare suffix, "0x" with no digits, and "08".
    const TypoCase cases[] = {
        {{"-b", "s.txt"}, text("0x200000zz", "0x7d04000"), length("0x200000zz") + construct, 0},
        {{"-b", "s.txt"}, text("0x200000", "0x7d0400O"), address("0x7d0400O") + construct, 0},
        {{"-b", "s.txt"}, text("0x20000O", "-"), length("0x20000O") + construct, 0},
        {{"-b", "s.txt"}, text("-5", "0x7d04000"), length("-5") + construct, 0},
        {{"-b", "s.txt"}, text("5MB", "0x7d04000"), length("5MB") + construct, 0},
        {{"-b", "s.txt"}, text("0x", "0x7d04000"), length("0x") + construct, 0},
        {{"-b", "s.txt"}, text("0x200000", "08"), address("08") + construct, 0},
        {{"-b", "s.xml"}, xml("0x200000zz", "0x7d04000"), length("0x200000zz") + construct, kFailed},
        {{"-b", "s.xml"}, xml("0x20000O", "-"), length("0x20000O") + construct, kFailed},
        {{"-b", "s.xml"}, xml("0x200000", "0x7d0400O"), address("0x7d0400O") + construct, kFailed},
        {{"-i"},
         "1\ny\nn\nsystem\n0x7d0400O\n0x200000\n\ny\n7\n",
         "\nconfirm: y/n " + address("0x7d0400O"),
         kFailed},
        {{"-i"}, "1\ny\nn\nsystem\n-\n0x20000O\n\n7\n", "(ro/lk): " + length("0x20000O"), kFailed},
    };
    // The received table is rebuilt on every pass, in the same way as in the failed-create test.
    for (const TypoCase &c : cases) {
        const Bytes received = TableRecord({{"old", 0x01000000, 0x100000}}, kHead + "1M@0x1000000(old)");
        StartPhone(received);
        std::string input;
        // With -b the case's script becomes the named file and standard input stays empty; with -i
        // the same string is fed as the menu answers.
        if (c.args[0] == "-b") {
            File(c.args[1], c.script);
        } else {
            input = c.script;
        }
        // For the -i cases, the expected prefix ("confirm: y/n " or "(ro/lk): ") ties the error to
        // the prompt whose answer carried the typo.
        const auto result = Run(c.args, input);
        EXPECT_NE(result.out.find(c.message + "unloadPartition table to address: "), std::string::npos)
            << result.out;
        EXPECT_EQ(result.status, c.status) << c.script;
        ExpectWrittenBack(1);
        EXPECT_EQ(PhoneTable(), Exchange(received)) << c.script;
    }
}

// Neither script is loaded, so the run makes no write-back at all, yet the exit status is still 0.
TEST_F(AmbroskTest, TextCreateRefusesTheSixteenthPartitionAndAnOverlongList) {
    // Builds sixteen partitions of 0x1000 bytes each, packed one after another from 0x1000000.
    // std::to_string writes the addresses in decimal, for example 16777216 for p0.
    std::string sixteen = ":command=create\n";
    for (int i = 0; i < 16; ++i) {
        sixteen += "name=p" + std::to_string(i) +
                   "\nlength=0x1000\naddress=" + std::to_string(0x1000000 + i * 0x1000) + "\nattribute=\n";
    }
    // Ten entries, each with a 100-digit length, make the partition list longer than the console
    // accepts.
    std::string overlong = ":command=create\n";
    for (int i = 0; i < 10; ++i) {
        overlong += "name=p\nlength=" + std::string(100, '1') + "\naddress=0\nattribute=\n";
    }
    for (const std::string &script : {sixteen + ":endcmd\n", overlong + ":endcmd\n"}) {
        StartPhone();
        File("s.txt", script);
        const auto result = Run({"-b", "s.txt"});
        EXPECT_EQ(result.status, 0);
        ExpectWrittenBack(0); // nothing loaded: nothing written
    }
}

// append only prints that it is not implemented, and reset prints nothing before the next flash.
// The first flash replaces the command line and writes boot.
TEST_F(AmbroskTest, TextScriptFlashUpdatesTheCommandLineAndChecksItsBlock) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    File("boot.img", std::string(1000, 'b'));
    // The script keeps ":cmdline=" text only up to "mtdparts". From there on, the expected command
    // line carries the mtdparts part of the table's own kDefault. The second flash is refused for
    // its stray line, and the third for having no name.
    File("s.txt",
         ":command=append\n:endcmd\n:command=reset\n:endcmd\n"
         ":command=flash\n:cmdline=console=ttyS1 mtdparts=\tignored\nname=boot\nfile=boot.img\n\n:endcmd\n"
         ":command=flash\nname=boot\nfile=boot.img\nstray\n:endcmd\n"
         ":command=flash\nfile=boot.img\n:endcmd\n");
    const auto result = Run({"-b", "s.txt"});
    EXPECT_NE(
        result.out.find("\nappend partition is not implement yet\nflash partition:\nUpdating the kernel "
                        "command line ...Done\nFlashing boot partition:\n"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nError, unrecognised data in the flash command session\nflash partition:"
                              "\nError, partition name must be specified"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(1);
    // Entry 3 of the default table is boot. Its written field must show the 1000 bytes from the
    // one flash that was accepted.
    auto entries = DefaultEntries();
    entries[3].written = 1000;
    const std::string cmdline = "console=ttyS1 " + kDefault.substr(kDefault.find("mtdparts"));
    // The command-line length passed as the last argument must match the new, shorter command
    // line.
    EXPECT_EQ(PhoneTable(), Exchange(TableRecord(entries, cmdline, -1, 0xBABEFACE, cmdline.size())));
}

// A missing file and an empty file both exit kFailed and still write the table back. The
// write-back count on this one phone therefore reaches 2.
TEST_F(AmbroskTest, TextScriptFileErrors) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    File("empty.txt", "");
    auto result = Run({"-b", "missing.txt"});
    EXPECT_NE(result.out.find("\nprocessScriptFile: Error, failed to open file missing.txt" +
                              std::string("unloadPartition")),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, kFailed);
    result = Run({"-b", "empty.txt"});
    EXPECT_NE(result.out.find("\nprocessScriptFile: Error, Script file empty.txt is empty!"),
              std::string::npos);
    EXPECT_EQ(result.status, kFailed);
    ExpectWrittenBack(2);
    // A folder opens but does not read: the run ends without a write-back.
    std::filesystem::create_directory(console_->Folder() / "folder.txt");
    result = Run({"-b", "folder.txt"});
    EXPECT_NE(result.out.find("\ngetCommand: Error, failed to read the script file."), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("unloadPartition"), std::string::npos);
    EXPECT_EQ(result.status, kFailed);
    ExpectWrittenBack(2);
}

// Partition lengths are chosen around the 95 percent limit. pages.img holds 100 pages of 2112
// bytes, and only its 204800 (0x32000) bytes without spare are measured. For system, 95 percent of
// 215579 is 204800.05, so the image fits. For userdata, 95 percent of 215578 is 204799.1, so it is
// refused. Likewise 1900 bytes fit into 2000, but 1901 (0x76d) does not.
TEST_F(AmbroskTest, PartitionImagesByKindAndTheNinetyFivePerCentRule) {
    StartPhone(TableRecord({{"system", 0x01000000, 215579},
                            {"systemdata", 0x01100000, 2000},
                            {"userdata", 0x01200000, 215578},
                            {"ckdatablock", 0x01300000, 2000},
                            {"boot", 0x01400000, 2000}},
                           kHead + "x"));
    File("pages.img", std::string(211200, 's')); // 100 pages: 6400 spare bytes
    File("1900.img", std::string(1900, 'n'));
    File("1901.img", std::string(1901, 'n'));
    const std::string flash = ":command=flash\nname=%s\nfile=%s\n:endcmd\n";
    std::string script;
    // boot is tried twice. The 1901-byte image is refused and the 1900-byte one is flashed. cache
    // is missing from the table, and none.img does not exist.
    for (auto [name, file] : {std::pair{"system", "pages.img"},
                              {"systemdata", "1901.img"},
                              {"userdata", "pages.img"},
                              {"ckdatablock", "1900.img"},
                              {"boot", "1901.img"},
                              {"boot", "1900.img"},
                              {"cache", "1900.img"},
                              {"boot", "none.img"}}) {
        script += ":command=flash\nname=" + std::string(name) + "\nfile=" + file + "\n:endcmd\n";
    }
    File("s.txt", script);
    const auto result = Run({"-b", "s.txt"});
    EXPECT_NE(result.out.find(
                  "\nFlashing userdata partition:\n\nError, image size is larger than the 95 percentage "
                  "of the partition size, file size = 0x32000, partition size = 0x34a1a"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nFlashing systemdata partition:\n\nError, image size is larger than the 95 "
                              "percentage of the partition size, file size = 0x76d, partition size = 0x7d0"),
              std::string::npos);
    EXPECT_NE(result.out.find("\nFlashing ckdatablock partition:\n\nSecure image flashing...\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("\nError, partition cache is not found."), std::string::npos);
    EXPECT_NE(result.out.find("\nError, failed to open image file none.img."), std::string::npos);
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(1);
    // Four transfers are expected: system, ckdatablock, boot and then the table. Each uses id
    // 0x34, and the flags value depends on the kind: 5 for system, 6 for ckdatablock, and 7 for
    // boot and the table.
    const auto transfers = phone_->Transfers();
    ASSERT_EQ(transfers.size(), 4u);
    // The system transfer sends all 211200 bytes, spare included, even though only 204800 were
    // checked against the limit.
    const std::tuple<uint8_t, uint32_t, uint32_t> expected[] = {
        {5, 0x01000000, 211200}, {6, 0x01300000, 1900}, {7, 0x01400000, 1900}, {7, kTableAddress, 2048}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(transfers[i].id, 0x34);
        EXPECT_EQ(transfers[i].flags, std::get<0>(expected[i]));
        EXPECT_EQ(transfers[i].param1, std::get<1>(expected[i]));
        EXPECT_EQ(transfers[i].param2, std::get<2>(expected[i]));
    }
    const Bytes table = PhoneTable();
    // The written fields follow the transfers: system 211200, systemdata 0 after its refusal,
    // ckdatablock and boot 1900 each. Entry 2, userdata, is not checked.
    EXPECT_EQ(GetLe32(table, 1040 + 28), 211200u);
    EXPECT_EQ(GetLe32(table, 1040 + 32 + 28), 0u);
    EXPECT_EQ(GetLe32(table, 1040 + 96 + 28), 1900u);
    EXPECT_EQ(GetLe32(table, 1040 + 128 + 28), 1900u);
}

// mkfifo creates the pipe afresh in each pass. The 20-second limit together with timedOut shows
// the run did not hang on it.
TEST_F(AmbroskTest, AFifoForAnImageOrALengthIsRefusedAtOnce) {
    // Opened for reading, a FIFO without a writer would block with the port
    // open and the table never written back.
    const std::string back = "unloadPartition table to address: 0x7c00000\n";
    // The FIFO is used as an image in a text flash (exit 0), as an image in an XML flash
    // (kFailed), and as an XML length file (kFailed).
    const TypoCase cases[] = {
        {{"-b", "s.txt"},
         ":command=flash\nname=boot\nfile=pipe\n:endcmd\n",
         "\nFlashing boot partition:\n\nError, failed to open image file pipe." + back,
         0},
        {{"-b", "s.xml"},
         Xml("<Command name=\"flash\"><Partition name=\"boot\" image=\"pipe\"/></Command>"),
         "\nFlashing boot partition:\n\nError, failed to open image file pipe." + back,
         kFailed},
        {{"-b", "s.xml"},
         Xml("<Command name=\"create\"><Partition name=\"a\" address=\"-\" length=\"pipe\"/></Command>"),
         "\nError! Failed to open the file pipe specified in length field of xml file."
         "\nError, failed to construct  partition table, exit!" +
             back,
         kFailed},
    };
    for (const TypoCase &c : cases) {
        StartPhone(TableRecord(DefaultEntries(), kDefault));
        ASSERT_EQ(::mkfifo((console_->Folder() / "pipe").c_str(), 0600), 0);
        File(c.args[1], c.script);
        const auto result = Run(c.args, "", {}, std::chrono::seconds(20));
        EXPECT_FALSE(result.timedOut) << c.script;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
        EXPECT_EQ(result.status, c.status) << c.script;
        ExpectWrittenBack(1);
        EXPECT_EQ(PhoneTable(), Exchange(TableRecord(DefaultEntries(), kDefault)));
    }
}

// ---- XML scripts

TEST_F(AmbroskTest, XmlCreatesTheDefaultTableAndShowsIt) {
    // After the default table, append and the unknown command "x" only announce themselves.
    // Neither stops the run or changes the result.
    StartPhone();
    File("s.xml",
         Xml("<Command name=\"create\" default=\"true\"/><Command name=\"append\"/><Command name=\"x\"/>"));
    const auto result = Run({"-b", "s.xml"});
    EXPECT_NE(
        result.out.find("\nExecuting create command ...\nusing default partition\n\nPrint Partition Table:"),
        std::string::npos)
        << result.out;
    // The printed userdata row starts at 0xd400000 and is 0x12c00000 long, which reaches the flash
    // top of 0x20000000.
    EXPECT_NE(
        result.out.find("\nuserdata        \t0xd400000 \t0x12c00000\trw        \t0x0       \n\n\ncmdline: " +
                        kDefault + "\nExecuting append command ...\nExecuting x command ...unloadPartition"),
        std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(1);
    EXPECT_EQ(PhoneTable(), Exchange(TableRecord(DefaultEntries(), kDefault)));
}

// A 1000-byte data.bin gives nv a length of 0x44c, which is 1100. tableAddress moves the
// write-back to 0x7d00000, so nothing goes to the default address.
TEST_F(AmbroskTest, XmlCreateWithALengthFromAFileAndATableAddress) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    File("data.bin", std::string(1000, 'd'));
    File("s.xml", Xml("<Command name=\"create\" tableAddress=\"0x07D00000\">"
                      "<Partition name=\"boot\" address=\"0x1000000\" length=\"0x500000\" attributes=\"ro\"/>"
                      "<Partition name=\"nv\" address=\"-\" length=\"data.bin\"/>"
                      "<Partition name=\"rest\" address=\"-\" length=\"-\"/>"
                      "</Command>"));
    const auto result = Run({"-b", "s.xml"});
    EXPECT_NE(result.out.find(
                  "\nCreating partition: boot with size = 0x500000 at address 0x1000000 --> Done"
                  "\nCreating partition: nv with size = 0x44c at address 0x7c20000 --> Done"
                  "\nCreating partition: rest with size = - at address 0x7c40000 --> Donesystem page add "
                  "= 0x7d00000\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("unloadPartition table to address: 0x7d00000\n"), std::string::npos);
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(0);
    ExpectWrittenBack(1, 0x07D00000);
    const std::string cmdline = kHead + "0x500000@0x1000000(boot)ro,0x44c@0x7c20000(nv),-(rest)";
    // rest starts right after nv at 0x7c20000+0x44c and runs to 0x20000000.
    EXPECT_EQ(PhoneTable(0x07D00000), Exchange(TableRecord({{"boot", 0x01000000, 0x500000, 1},
                                                            {"nv", 0x07C20000, 0x44c},
                                                            {"rest", 0x07C2044C, 0x20000000 - 0x07C2044C}},
                                                           cmdline)));
}

// The same two partitions are created through a text script, an XML script with a CmdLine element,
// and the interactive menu, and each must produce byte-for-byte the same record.
TEST_F(AmbroskTest, TheThreeCreatePathsGiveTheSameRecord) {
    const std::string cmdline = kHead + "0x500000@0x1000000(boot)ro,0x6400000@0x7c20000(system)";
    // system has no address, so it lands at 0x7c20000 on every path.
    const Bytes expected = Exchange(
        TableRecord({{"boot", 0x01000000, 0x500000, 1}, {"system", 0x07C20000, 0x6400000}}, cmdline));
    StartPhone();
    File("s.txt", ":command=create\nname=boot\nlength=0x500000\naddress=0x1000000\nattribute=ro\n"
                  "name=system\nlength=0x6400000\naddress=-\nattribute=\n:endcmd\n");
    EXPECT_EQ(Run({"-b", "s.txt"}).status, 0);
    EXPECT_EQ(PhoneTable(), expected);
    StartPhone();
    File("s.xml", Xml("<Command name=\"create\"><CmdLine>" + kHead +
                      "</CmdLine>"
                      "<Partition name=\"boot\" address=\"0x1000000\" length=\"0x500000\" attributes=\"ro\"/>"
                      "<Partition name=\"system\" address=\"-\" length=\"0x6400000\"/></Command>"));
    // Only the XML path echoes the command line supplied by the create command.
    const auto xml = Run({"-b", "s.xml"});
    EXPECT_NE(xml.out.find("\ncommand line is supplied by the create command=" + kHead), std::string::npos);
    EXPECT_EQ(PhoneTable(), expected);
    StartPhone();
    // The menu answers enter boot with an explicit address and ro, then system with "-", and
    // finish with 7.
    EXPECT_EQ(
        Run({"-i"}, "1\nn\nboot\n0x1000000\n0x500000\nro\ny\ny\nsystem\n-\n0x6400000\n\ny\nn\n7\n").status,
        0);
    EXPECT_EQ(PhoneTable(), expected);
}

TEST_F(AmbroskTest, XmlFailuresEndTheRunAndTheTableIsStillWrittenBack) {
    // Every case exits kFailed and writes the table back only once, to the default address.
    const FailedCreate cases[] = {
        {Xml("<Command name=\"erase\"><Partition name=\"none\"/><Partition name=\"boot\"/></Command>"),
         "\nExecuting erase command ...\nErasing none\nError, partition none is not found.... Done"},
        {Xml("<Command name=\"create\"><Partition name=\"a\" address=\"-\" "
             "length=\"0x20000000\"/></Command>"),
         "\nExecuting create command ...\n\nError, Failed the partition size is exceeding the max flash "
         "space."},
        {Xml("<Command name=\"create\"><Partition name=\"a\" address=\"-\" length=\"nofile\"/></Command>"),
         "\nError! Failed to open the file nofile specified in length field of xml file."},
        {Xml("<Command name=\"create\"><Partition name=\"a\" address=\"-\" length=\"zero.bin\"/></Command>"),
         "\nError! The file zero.bin specified in length field has zsero length."},
        {Xml("<Command name=\"create\"><Partition address=\"1\" length=\"1\"/></Command>"),
         "\nconstructPartitionInfoXML: Error, partition name must be specified"},
        {Xml("<Command name=\"create\"><Partition name=\"a\" address=\"1\"/></Command>"),
         "\nconstructPartitionInfoXML: Error, partition length must be specified"},
        {Xml("<Command name=\"create\"><Partition name=\"a\" length=\"1\"/></Command>"),
         "\nconstructPartitionInfoXML: Error, partition start address must be specified"},
        {Xml("<Command name=\"flash\"><Partition name=\"boot\"/></Command>"),
         "\nError, partition name must be specified"},
        {Xml("<Command name=\"flash\" updateCmdline=\"1\"><CmdLine>no parts</CmdLine></Command>"),
         "\nUpdating the kernel command line ...\nError, Invalid command line."},
        {Xml("<Command name=\"create\"/><Unknown/>"), "\nError, load xml failed."},
        // Built but refused by the parser (a partition below a page): the
        // table stays where it was read.
        {Xml("<Command name=\"create\" tableAddress=\"0x07D00000\"><Partition name=\"a\" "
             "address=\"0x1000000\" "
             "length=\"256\"/></Command>"),
         "system page add = 0x7d00000\nunloadPartition table to address: 0x7c00000\n"},
    };
    // zero.bin is recreated empty on each pass for the zero-length case. Cases that don't name it
    // ignore it.
    for (const FailedCreate &c : cases) {
        StartPhone(TableRecord(DefaultEntries(), kDefault));
        File("zero.bin", "");
        File("s.xml", c.script);
        const auto result = Run({"-b", "s.xml"});
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
        EXPECT_EQ(result.status, kFailed);
        ExpectWrittenBack(1);
        // 0x7d00000 must still hold 2048 bytes of 0xFF. This proves that even the refused case
        // with tableAddress wrote nothing there.
        ExpectWrittenBack(0, 0x07D00000);
        EXPECT_EQ(PhoneTable(0x07D00000), Bytes(2048, 0xFF));
        // The erase case stops at the unknown partition "none", so boot is never erased.
        EXPECT_TRUE(phone_->Erases().empty());
    }
}

// The available size 0x183e0000 equals 0x20000000 minus 0x7c20000, the first placed address. The
// requested 0x20000000 is larger.
TEST_F(AmbroskTest, XmlPlacedPartitionBeyondTheFlashIsReported) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    File("s.xml", Xml("<Command name=\"create\"><Partition name=\"a\" address=\"-\" "
                      "length=\"0x20000000\"/></Command>"));
    const auto result = Run({"-b", "s.xml"});
    EXPECT_NE(result.out.find(
                  "\n\nError, Failed the partition size is exceeding the max flash space. please adjust "
                  "and recreate it again.\nrequested size = 0x20000000\navailable size = 0x183e0000"
                  "\nMax size = 0x20000000\n\nError, failed to construct  partition table, exit!"),
              std::string::npos)
        << result.out;
}

// Both erases run, and the second, for kpanic, covers 0x1100000 up to 0x1300000. The flash then
// replaces the command line before it writes boot.
TEST_F(AmbroskTest, XmlEraseAndFlash) {
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    File("boot.img", std::string(100, 'b'));
    File("s.xml",
         Xml("<Command name=\"erase\"><Partition name=\"cache\"/><Partition name=\"kpanic\"/></Command>"
             "<Command name=\"flash\" updateCmdline=\"true\"><CmdLine>new mtdparts</CmdLine>"
             "<Partition name=\"boot\" image=\"boot.img\"/></Command>"));
    const auto result = Run({"-b", "s.xml"});
    EXPECT_NE(result.out.find("\nErasing cache... Done\nErasing kpanic... Done"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(phone_->Erases().size(), 2u);
    EXPECT_EQ(phone_->Erases()[1].start, 0x01100000u);
    EXPECT_EQ(phone_->Erases()[1].end, 0x01300000u);
    ExpectWrittenBack(1);
    const Bytes table = PhoneTable();
    const std::string cmdline = "new " + kDefault.substr(kDefault.find("mtdparts"));
    // The command line is stored from offset 16 with its terminating NUL. Its length, without the
    // NUL, is at offset 12.
    EXPECT_EQ(std::string(table.begin() + 16, table.begin() + 16 + cmdline.size() + 1), cmdline + '\0');
    EXPECT_EQ(GetLe32(table, 12), cmdline.size());
    EXPECT_EQ(GetLe32(table, 1040 + 3 * 32 + 28), 100u);
}

// The example is taken from the first ```xml fenced block in the document XML_SCRIPT_DOC. The
// table must not overlap any of its four partitions, and the boot image must read back intact.
TEST_F(AmbroskTest, TheDocumentedExampleKeepsItsTableOutsideEveryPartition) {
    const std::string doc = vrdn::testing::TempDir::ReadFile(XML_SCRIPT_DOC);
    const size_t begin = doc.find("```xml\n");
    ASSERT_NE(begin, std::string::npos);
    const size_t end = doc.find("```", begin + 7);
    // Skips the 7 characters of "```xml\n" and stops before the closing fence.
    const std::string script = doc.substr(begin + 7, end - begin - 7);
    const size_t at = script.find("tableAddress=\"");
    ASSERT_NE(at, std::string::npos);
    // Skips the 14 characters of tableAddress=" and reads with base 0, so a 0x prefix is honoured.
    // The parse stops at the closing quote.
    const uint32_t tableAddress = static_cast<uint32_t>(std::stoul(script.substr(at + 14), nullptr, 0));
    StartPhone(TableRecord(DefaultEntries(), kDefault));
    const std::string boot(1000, 'b');
    File("boot.img", boot);
    File("system.img", std::string(2112, 's'));
    File("s.xml", script);
    const auto result = Run({"-b", "s.xml"});
    ASSERT_EQ(result.status, 0) << result.out;
    ExpectWrittenBack(1, tableAddress);
    const Bytes table = PhoneTable(tableAddress);
    ASSERT_EQ(GetLe32(table, 0), 0xBABEFACEu);
    const uint32_t count = GetLe32(table, 4);
    EXPECT_EQ(count, 4u);
    // Bounded by 16 as well, so a corrupt count cannot read past the entries.
    for (uint32_t i = 0; i < count && i < 16; ++i) {
        // The values are widened to 64 bits so that start+length cannot wrap near the top of a
        // 32-bit address.
        const uint64_t start = GetLe32(table, 1040 + 32 * i + 16);
        const uint64_t length = GetLe32(table, 1040 + 32 * i + 20);
        EXPECT_TRUE(tableAddress + 2048ull <= start || start + length <= tableAddress)
            << "table at " << std::hex << tableAddress << " inside partition " << i << " at " << start;
        // Names occupy the first 16 bytes of an entry and need not end in NUL, so strnlen caps the
        // read.
        const auto name = reinterpret_cast<const char *>(&table[1040 + 32 * i]);
        if (std::string(name, strnlen(name, 16)) == "boot") {
            const Bytes flashed = phone_->ReadMemory(static_cast<uint32_t>(start), boot.size());
            EXPECT_EQ(std::string(flashed.begin(), flashed.end()), boot);
        }
    }
}

// Which library tree to install, and the output expected right before the write-back.
struct LibraryCase {
    std::string library;
    std::string out;
};

// Even when the library cannot be loaded or used, the run exits kFailed and writes the table back
// once.
TEST_F(AmbroskTest, NimrelThatIsMissingIncompleteOrFailing) {
    const std::string access = "\nfailed to access the dll.";
    const LibraryCase cases[] = {
        {"", "\nError, failed to load nimrel.dll with error code = 2.\n"},
        {FAKE_NIMREL_OMIT_AllocateMem, "\nFailed to get MemAlloc." + access},
        {FAKE_NIMREL_OMIT_DeallocateMem, "\nFailed to get MemDeAlloc." + access},
        {FAKE_NIMREL_OMIT_UnLoadUsbDownloadXML, "\nFailed to get pUnloadUsbCommandXML." + access},
        {FAKE_NIMREL_OMIT_LoadUsbDownloadXML, "\nFailed to get LoadUsbDownloadXML." + access},
        {FAKE_NIMREL_OMIT_GetNumCommandDescriptor, "\nFailed to get GetNumCommandDescriptor." + access},
        {FAKE_NIMREL_OMIT_GetCommandDescriptor, "\nFailed to get GetCommandDescriptor." + access},
        {FAKE_NIMREL_FAIL_AllocateMem, "\nError, MemAlloc failed."},
        {FAKE_NIMREL_FAIL_GetCommandDescriptor, "\nError, failed to GetCommandDescriptor."},
    };
    for (const LibraryCase &c : cases) {
        StartPhone(TableRecord(DefaultEntries(), kDefault));
        // An empty library argument leaves no library in place, and loading fails with error code
        // 2.
        Tree(CARVOLT_LIBRARY, c.library);
        // An XML script with no commands, so any failure comes from the library and not from the
        // script.
        File("s.xml", Xml(""));
        const auto result = Run({"-b", "s.xml"});
        EXPECT_NE(result.out.find(c.out + "unloadPartition"), std::string::npos) << result.out;
        EXPECT_EQ(result.status, kFailed);
        ExpectWrittenBack(1);
    }
}

// A script with only an XML comment exits 0 and writes no table back at all.
TEST_F(AmbroskTest, XmlScriptWithoutCommandsSucceeds) {
    StartPhone();
    File("s.xml", Xml("<!-- nothing -->"));
    const auto result = Run({"-b", "s.xml"});
    EXPECT_EQ(result.status, 0);
    ExpectWrittenBack(0);
}

} // namespace
} // namespace ambrosk_test
