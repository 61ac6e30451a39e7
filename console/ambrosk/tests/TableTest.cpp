// The table module in process: the command-line parser as a table of cases,
// the record, the kernel command line update, and the mended faults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CmdlineParser.h"
#include "PartitionListBuilder.h"
#include "PartitionOperations.h"
#include "PartitionTable.h"
#include "TextScriptRunner.h"
#include "sorvind/DownloadSettings.h"
#include "vrdn/platform/debug.h"
#include "vrdn/testing/DescriptorCapture.h"
#include "vrdn/testing/TempDir.h"

namespace {

using vrdn::ambrosk::CmdlineParser;
using vrdn::ambrosk::PartitionRecord;
using vrdn::ambrosk::PartitionTable;

// Everything up to the mtd-id and its colon; the cases append their partition list.
const std::string kHead = "console=ttyS0,115200n8 mem=234M root=/dev/ram0 rw mtdparts=vdx_umi-nand:";
// The flash size given to the parser; a '-' entry takes whatever is left of it.
constexpr uint64_t k512MiB = 0x20000000;

struct Expected {
    const char *name;
    uint32_t start;
    uint32_t length;
    uint32_t attributes;
};

struct ParseCase {
    const char *label;
    std::string text;
    bool parsed;
    std::vector<Expected> entries;
};

// A full 16-character name has no NUL, so strnlen keeps the read inside the field.
std::string Name(const vrdn::ambrosk::PartitionEntry &entry) {
    return std::string(entry.name, strnlen(entry.name, 16));
}

class ParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserCases, GiveTheseEntries) {
    const ParseCase &c = GetParam();
    PartitionRecord record;
    CmdlineParser parser(k512MiB);
    // A refused text must fail the whole parse, and only a parsed one is checked further.
    ASSERT_EQ(parser.Parse(c.text.c_str(), record), c.parsed) << c.label;
    if (!c.parsed) {
        return;
    }
    EXPECT_EQ(record.signature, 0xBABEFACEu);
    ASSERT_EQ(record.count, c.entries.size()) << c.label;
    // The count and its copy must both equal the number of entries.
    EXPECT_EQ(record.countCopy, c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(Name(record.entries[i]), c.entries[i].name) << c.label;
        EXPECT_EQ(record.entries[i].start, c.entries[i].start) << c.label << " " << i;
        EXPECT_EQ(record.entries[i].length, c.entries[i].length) << c.label << " " << i;
        EXPECT_EQ(record.entries[i].attributes, c.entries[i].attributes) << c.label << " " << i;
    }
    // The record keeps the text with its case.
    EXPECT_EQ(std::string(record.cmdline, strnlen(record.cmdline, 1024)), c.text.substr(0, 1024));
}

// In 'numbers', 010 is octal 8, 0X2k is 2 x 1024 = 0x800, 1m is 0x100000, and 'ro' adds 1 and 'lk'
// adds 2, so (b) has attributes 3. An entry without @ starts at 0, and names are kept lower-case.
// In 'rest behind cache', userdata starts at 0x08E00000 + 0x4600000 = 0x0D400000 and takes
// 0x20000000 - 0x0D400000 = 0x12C00000.
INSTANTIATE_TEST_SUITE_P(
    Ambrosk, ParserCases,
    ::testing::Values(
        ParseCase{"default",
                  std::string(PartitionTable::kDefaultCmdline),
                  true,
                  {{"bootloader", 0x01000000, 0x80000, 1},
                   {"systemdata", 0x01080000, 0x80000, 0},
                   {"kpanic", 0x01100000, 0x200000, 0},
                   {"boot", 0x01300000, 0x500000, 1},
                   {"system", 0x02A00000, 0x6400000, 0},
                   {"cache", 0x08E00000, 0x4600000, 0},
                   {"userdata", 0x0D400000, 0x12C00000, 0}}},
        ParseCase{
            "numbers",
            kHead + "0x1000@010(a),0X2k@1m(b)rolk,1G@0(c)lk,512(d)",
            true,
            {{"a", 8, 0x1000, 0}, {"b", 0x100000, 0x800, 3}, {"c", 0, 0x40000000, 2}, {"d", 0, 512, 0}}},
        ParseCase{"no offset and upper-case names", kHead + "4M(BOOT)RO", true, {{"boot", 0, 0x400000, 1}}},
        ParseCase{"rest behind cache",
                  kHead + "70M@142M(cache),-(userdata)",
                  true,
                  {{"cache", 0x08E00000, 0x4600000, 0}, {"userdata", 0x0D400000, 0x12C00000, 0}}},
        ParseCase{"sixteen-letter name",
                  kHead + "1M(abcdefghijklmnop)",
                  true,
                  {{"abcdefghijklmnop", 0, 0x100000, 0}}},
        ParseCase{"no mtdparts", "console=ttyS0 root=/dev/ram0", false, {}},
        ParseCase{"no mtd-id", "console=ttyS0 mtdparts=vdx_umi-nand", false, {}},
        // Refusals fail the whole parse.
        ParseCase{"size of 256", kHead + "1M(a),256(b),1M(c)", false, {}},
        ParseCase{"no closing parenthesis", kHead + "1M(a", false, {}},
        ParseCase{"seventeen-letter name", kHead + "1M(abcdefghijklmnopq)", false, {}},
        ParseCase{"rest with nothing left", kHead + "512M@0(all),-(more)", false, {}}));

// An octal reading stops at a digit that is not octal, so '09' gives 0, and '0x' with no digits
// also gives 0; k, M and g multiply by 1024, 1024^2 and 1024^3.
TEST(CmdlineParser, NumbersAndSuffixes) {
    const std::pair<const char *, uint64_t> cases[] = {
        {"0x10", 16}, {"0X1f", 31}, {"010", 8},       {"0", 0},           {"09", 0},
        {"12", 12},   {"3k", 3072}, {"2M", 0x200000}, {"1g", 0x40000000}, {"0x", 0}};
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(CmdlineParser::ParseNumber(text, nullptr), value) << text;
    }
}

// Fifteen entries fill the record; adding p15 makes the whole parse fail.
TEST(CmdlineParser, FifteenPartitionsFitAndASixteenthFails) {
    std::string text = kHead;
    for (int i = 0; i < 15; ++i) {
        text += (i ? "," : "") + std::string("1M(p") + std::to_string(i) + ")";
    }
    PartitionRecord record;
    EXPECT_TRUE(CmdlineParser(k512MiB).Parse(text.c_str(), record));
    EXPECT_EQ(record.count, 15u);
    EXPECT_FALSE(CmdlineParser(k512MiB).Parse((text + ",1M(p15)").c_str(), record));
}

TEST(CmdlineParser, CommandLinesOf1023And1024Characters) {
    // The field keeps at most 1024 characters and the length field reads 1024 for all three sizes;
    // only the 1023-character text leaves a NUL at index 1023.
    for (size_t size : {size_t{1023}, size_t{1024}, size_t{1500}}) {
        std::string text = kHead + "1M(a)";
        text += std::string(size - text.size(), ' ');
        PartitionRecord record;
        ASSERT_TRUE(CmdlineParser(k512MiB).Parse(text.c_str(), record));
        EXPECT_EQ(record.cmdlineLength, 1024u);
        EXPECT_EQ(record.cmdline[1022], ' ');
        EXPECT_EQ(record.cmdline[1023], size == 1023 ? '\0' : ' ');
    }
}

// Encode writes little-endian words: the signature at 0, the count at 4, its copy at 8 and the
// length at 12. The 1024-byte command line follows from 16, then sixteen 32-byte entries, so entry
// 15 starts at 16 + 1024 + 15 x 32 = 1520 and the record ends at 1552.
TEST(PartitionRecord, EncodesAndDecodesEveryField) {
    PartitionRecord record;
    record.signature = 0xBABEFACE;
    record.count = 2;
    record.countCopy = 3;
    record.cmdlineLength = 0x11223344;
    std::memset(record.cmdline, 'c', sizeof record.cmdline);
    std::memcpy(record.entries[15].name, "abcdefghijklmnop", 16);
    record.entries[15].start = 0x01020304;
    record.entries[15].length = 0x05060708;
    record.entries[15].attributes = 3;
    record.entries[15].writtenSize = 0xA0B0C0D0;
    uint8_t bytes[1552] = {};
    record.Encode(bytes);
    const uint8_t head[] = {0xCE, 0xFA, 0xBE, 0xBA, 2, 0, 0, 0, 3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 'c'};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
    const uint8_t last[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g',  'h',  'i',  'j', 'k',
                            'l', 'm', 'n', 'o', 'p', 4,   3,    2,    1,    8,   7,
                            6,   5,   3,   0,   0,   0,   0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(std::memcmp(bytes + 1520, last, sizeof last), 0);
    const PartitionRecord back = PartitionRecord::Decode(bytes);
    EXPECT_EQ(back.countCopy, 3u);
    EXPECT_EQ(back.entries[15].writtenSize, 0xA0B0C0D0u);
    EXPECT_EQ(PartitionRecord::NameLength(back.entries[15]), 16u);
    // The stored length field is 0x11223344, but CmdlineLength counts the text itself, and with no
    // NUL in the field that is 1024.
    EXPECT_EQ(back.CmdlineLength(), 1024u);
}

// Loads a received record with the given cmdline into table.
void LoadWith(PartitionTable &table, const std::string &cmdline) {
    PartitionRecord record;
    ASSERT_TRUE(CmdlineParser(k512MiB).Parse(cmdline.c_str(), record));
    uint8_t bytes[1552];
    record.Encode(bytes);
    // ASSERT in this void helper ends only the helper, so a caller keeps running after a failed
    // load.
    ASSERT_TRUE(table.loadPartitionTable(bytes));
}

TEST(CmdlineParser, EachPartitionIsTracedWithItsStartBeforeItsLength) {
    std::string traced;
    vrdn::platform::testing::SetDebugSink([&traced](std::string_view text) { traced += text; });
    const uint32_t level = sorvind::Settings().traceLevel;
    // Level 4 makes the parser send its trace to the sink.
    sorvind::Settings().traceLevel = 4;
    PartitionRecord record;
    const bool parsed =
        CmdlineParser(k512MiB).Parse((kHead + "0x500000@0x1000000(boot)ro,2M@21M(cache)").c_str(), record);
    // Level and sink are restored before the assertion, because a failed ASSERT returns at once
    // and would leave them set for later tests.
    sorvind::Settings().traceLevel = level;
    vrdn::platform::testing::SetDebugSink({});
    ASSERT_TRUE(parsed);
    // The trace shows the list lower-cased and each entry as start@length, the reverse of the
    // text's length@start: boot goes in as 0x500000@0x1000000 and comes out as 0x1000000@0x500000,
    // and 2M@21M becomes 0x1500000@0x200000.
    EXPECT_NE(traced.find("+newpart (0x500000@0x1000000(boot)ro,2m@21m(cache))\r\n"
                          "ptn 0x0 boot : 0x1000000@0x500000 0x1 0x0\r\n-newpart\r\n"),
              std::string::npos)
        << traced;
    EXPECT_NE(traced.find("ptn 0x1 cache : 0x1500000@0x200000 0x0 0x0\r\n"), std::string::npos) << traced;
}

TEST(PartitionTable, AFailedParseLeavesTheTableAsItWas) {
    PartitionTable table;
    LoadWith(table, kHead + "1M@16M(old)");
    const PartitionRecord before = table.Record();
    for (const std::string &text : {std::string("no parts"), kHead + "1M(a),256(b)", kHead + "1M(a"}) {
        // Each failing text returns 0 and leaves the loaded record's command line, count and entry
        // as they were.
        EXPECT_EQ(table.update_ptn_by_cmdline(text.c_str()), 0);
        EXPECT_TRUE(table.Loaded());
        EXPECT_EQ(std::memcmp(table.Record().cmdline, before.cmdline, 1024), 0);
        EXPECT_EQ(table.Record().count, 1u);
        EXPECT_EQ(Name(table.Record().entries[0]), "old");
    }
    PartitionTable fresh;
    // On a table never loaded, a failed update does not load it.
    EXPECT_EQ(fresh.update_ptn_by_cmdline((kHead + "256(a)").c_str()), 0);
    EXPECT_FALSE(fresh.Loaded());
}

TEST(PartitionTable, UpdatingTheKernelCommandLineKeepsThePartitionList) {
    PartitionTable table;
    vrdn::testing::DescriptorCapture out(1);
    // Refused before any table is loaded; this prints the missing-table error captured below.
    EXPECT_FALSE(table.updateKernelCmdline("x mtdparts="));
    LoadWith(table, kHead + "1M(a)");
    EXPECT_TRUE(table.updateKernelCmdline("console=ttyS1 mtdparts=ignored"));
    // The text before mtdparts is replaced and what follows it in the argument is dropped, while
    // the loaded list stays: 14 characters of head plus the 27-character list give 41.
    EXPECT_STREQ(table.Record().cmdline, "console=ttyS1 mtdparts=vdx_umi-nand:1M(a)");
    EXPECT_EQ(table.Record().cmdlineLength, 41u);
    EXPECT_FALSE(table.updateKernelCmdline("no parts"));
    // A result beyond 1023 characters is refused and nothing changes.
    const std::string longHead(1023 - std::strlen("mtdparts=vdx_umi-nand:1M(a)"), 'h');
    // 996 'h' plus the 27-character list give exactly 1023 characters, which is accepted; one more
    // 'h' makes 1024.
    EXPECT_TRUE(table.updateKernelCmdline((longHead + "mtdparts").c_str()));
    EXPECT_FALSE(table.updateKernelCmdline((longHead + "hmtdparts").c_str()));
    EXPECT_EQ(table.Record().CmdlineLength(), 1023u);
    EXPECT_EQ(out.Text(),
              "\nUpdating the kernel command line ...\nError, failed to update the kernel command line "
              "due missing partition table."
              "\nUpdating the kernel command line ...Done"
              "\nUpdating the kernel command line ...\nError, Invalid command line."
              "\nUpdating the kernel command line ...Done"
              "\nUpdating the kernel command line ...\nError, Invalid command line.");
}

TEST(PartitionTable, AReceivedCommandLineWithoutNulIsReadWithinItsField) {
    PartitionTable table;
    PartitionRecord record;
    // The 1100 'z' overflow the 1024-byte field, so the encoded command line has no NUL.
    ASSERT_TRUE(CmdlineParser(k512MiB).Parse((kHead + "1M(a)" + std::string(1100, 'z')).c_str(), record));
    uint8_t bytes[2048];
    std::memset(bytes, 'Q', sizeof bytes); // what follows the field is not text of it
    record.Encode(bytes);
    ASSERT_TRUE(table.loadPartitionTable(bytes));
    vrdn::testing::DescriptorCapture out(1);
    table.showPartitionTable();
    std::fflush(stdout);
    const std::string text = out.Text();
    // Nothing after the field reaches the output: exactly 1024 characters follow 'cmdline: '.
    EXPECT_EQ(text.substr(text.find("cmdline: ") + 9).size(), 1024u);
    EXPECT_TRUE(table.updateKernelCmdline("new mtdparts"));
    // The new head 'new ' keeps the list from mtdparts to the end of the field; kHead puts
    // mtdparts at 50, so 4 + 1024 - 50 = 978.
    EXPECT_EQ(table.Record().CmdlineLength(), 4 + 1024 - kHead.find("mtdparts"));
}

TEST(PartitionListBuilder, PlacesByTheLengthAsACommandLineReadsIt) {
    PartitionTable table; // block size 0 before the flash information: addresses unaligned
    vrdn::ambrosk::PartitionListBuilder list(table, kHead);
    // Each placed length moves the next start on: after 5M the start is 0x500000 further, and
    // after 0x100000 a further 0x100000.
    EXPECT_EQ(list.PlaceNext("5M"), 0x07C04000u);
    EXPECT_EQ(list.PlaceNext("0x100000"), 0x07C04000u + 0x500000u);
    EXPECT_EQ(list.PlaceNext("-"), 0x07C04000u + 0x600000u);
    // After '-' the running length reads 0.
    EXPECT_EQ(list.RunningLength(), 0u);
    std::string address = "0x1";
    EXPECT_TRUE(list.Append("a", "1M", &address, "ro"));
    // Without an address the entry has no @ part in the command line.
    EXPECT_TRUE(list.Append("b", "-", nullptr, ""));
    EXPECT_EQ(list.Cmdline(), kHead + "1M@0x1(a)ro,-(b)");
    // A length too long for the command line is refused and the text is left unchanged.
    EXPECT_FALSE(list.Append("c", std::string(1024, '1'), nullptr, ""));
    EXPECT_EQ(list.Cmdline(), kHead + "1M@0x1(a)ro,-(b)");
}

TEST(PartitionListBuilder, TakesOnlyWholeNumbersOfTheCommandLine) {
    struct Field {
        std::string length;
        std::string address;
        bool taken;
    };
    // Refused: trailing letters, a letter O for 0, an 8 in octal, 0x with no digits, a suffix
    // alone or followed by B, a sign, '-' as an address, blanks and empty text.
    const Field fields[] = {
        {"0x1f", "0X7c20000", true},
        {"017", "0", true},
        {"512k", "42M", true},
        {"1G", "4096", true},
        {"-", "0x0", true},
        {"0x200000zz", "0x7d04000", false},
        {"0x200000", "0x7d0400O", false},
        {"08", "0", false},
        {"0x", "0", false},
        {"K", "0", false},
        {"5MB", "0", false},
        {"-5", "0", false},
        {"1M", "-", false},
        {" 1M", "0", false},
        {"1M", "0 ", false},
        {"", "0", false},
        {"1M", "", false},
    };
    PartitionTable table;
    for (const Field &field : fields) {
        vrdn::ambrosk::PartitionListBuilder list(table, kHead);
        EXPECT_EQ(list.Append("a", field.length, &field.address, ""), field.taken)
            << field.length << "@" << field.address;
        // A taken pair is written as length@address(a); a refused one leaves only the head.
        EXPECT_EQ(list.Cmdline(), field.taken ? kHead + field.length + "@" + field.address + "(a)" : kHead);
        if (field.address == "0" && !field.taken) {
            // The same length placed by "-": refused, the running values stay.
            EXPECT_FALSE(list.PlaceNext(field.length).has_value()) << field.length;
            // The refused length moved nothing, so 1M still starts at 0x07C04000.
            EXPECT_EQ(list.PlaceNext("1M"), 0x07C04000u);
        }
    }
}

TEST(TextScriptRunner, ALineThatCannotBeReadEndsTheRun) {
    // The file is shorter than the length taken at open: the line reads fail.
    const std::pair<std::string, std::string> cases[] = {
        {"# only a comment\n", "\ngetCommand: Error, failed to read the script file."},
        {":command=create\nname=a\n",
         "\ncreate partition:\ngetCommand: Error, failed to read the script file, "
         "Program exit!"},
    };
    // Inside a create command the read error adds ', Program exit!'; when only a comment was read,
    // the plain message prints.
    for (const auto &[text, message] : cases) {
        vrdn::testing::TempDir dir;
        const auto path = dir.WriteFile("s.txt", text);
        std::FILE *file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        PartitionTable table;
        vrdn::ambrosk::PartitionOperations operations(table, nullptr, nullptr);
        vrdn::ambrosk::TextScriptRunner runner(table, operations);
        vrdn::testing::DescriptorCapture out(1);
        EXPECT_EQ(runner.Run(file, static_cast<int64_t>(text.size()) + 100),
                  vrdn::ambrosk::TextScriptRunner::kReadError);
        std::fflush(stdout);
        EXPECT_EQ(out.Text(), message);
        std::fclose(file);
    }
}

} // namespace
