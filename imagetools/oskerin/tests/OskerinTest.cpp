// Oskerin run as the user runs it: exact output bytes, report and status.
#include "OskerinMode.h"
#include "flashimage/testing/Pattern.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <numeric>
#include <optional>

namespace vrdn::oskerin {
namespace {

using flashimage::testing::PatternBytes;
using vrdn::testing::ProgramResult;
using vrdn::testing::TempDir;

// Runs the built program with the temporary folder as its folder, so the relative names "in" and
// "out" are the files the test writes and reads there.
ProgramResult RunOskerin(const TempDir &dir, const std::vector<std::string> &args,
                         vrdn::testing::RunOptions options = {}) {
    options.folder = dir.Path();
    return vrdn::testing::RunProgram(VRDN_OSKERIN_PROGRAM, args, options);
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) {
        bytes.push_back(static_cast<char>(v));
    }
    return bytes;
}

// n zero bytes, used for padding and zeroed size fields in the expected outputs.
std::string Z(std::size_t n) { return std::string(n, '\0'); }

// `length` zero bytes with `marker` at `at`.
std::string WithMarker(std::size_t length, std::size_t at, const std::string &marker) {
    // at must not exceed length; a marker running past the end is cut, so WithMarker(0x22, 0x20,
    // kBe) ends in BA BE and keeps length 0x22.
    std::string bytes = Z(length);
    bytes.replace(at, marker.size(), marker.substr(0, std::min(marker.size(), length - at)));
    return bytes.substr(0, length);
}

// The marker word BABEFACE in memory order, which makes the walk fill the size field big-endian;
// kLe is the same four bytes reversed and selects little-endian.
const std::string kBe = Bytes({0xBA, 0xBE, 0xFA, 0xCE});
const std::string kLe = Bytes({0xCE, 0xFA, 0xBE, 0xBA});

struct OskerinCase {
    std::string name;
    std::string input;
    // The mode word and an optional fourth argument.
    std::vector<std::string> modeArgs; // behind "in" and "out"
    std::string out;
    std::optional<std::string> output; // nothing: no output file
    int status = 0;
};

// Printed right after the size report when the mode word is refused.
const std::string kUsage = "\nUsage:  Oskerin input output checksum [bootcode] | nandboot | hexaddress";

// Lets gtest name a failing case by its name instead of dumping its byte strings.
void PrintTo(const OskerinCase &c, std::ostream *os) { *os << c.name; }

std::vector<OskerinCase> Cases() {
    const std::string six = Bytes({1, 2, 3, 4, 5, 6});
    // Its bytes sum to BA+BE+FA+CE = 0x340; in checksum mode the size 0x2C (0x28 + 2, rounded up
    // to four) is added, so 0x36C gives checksum 6C and complement 0x100 - 0x6C = 94.
    const std::string image28 = WithMarker(0x28, 0x20, kBe);
    // In bootcode the words BABE + FACE = 0x1B58C plus size word 002C give B5B8 in 16 bits, and
    // 0x10000 - 0xB5B8 = 4A48 takes the place of the last zero word.
    const std::string image2C = WithMarker(0x2C, 0x20, kBe);
    const std::string nand = WithMarker(0x70, 0x60, kBe);
    std::string nandOut = nand;
    // Size 0x74 (0x70 + 2, rounded up to four) goes into the field at 0x64; the sum 0x340 + 0x74 =
    // 0x3B4 gives checksum B4 and complement 4C.
    nandOut.replace(0x64, 4, Bytes({0, 0, 0, 0x74}));
    // Checksum and nandboot outputs are the input with its size field filled, the fewest zero
    // bytes that make length + padding + 2 a multiple of four, then 00 and the complement. Base
    // address outputs are the big-endian address, the padded length, then the input padded to four
    // bytes.
    return {
        {"ChecksumWithBigEndianSizeField",
         image28,
         {"checksum"},
         "filesize:      28\t  checksum:   6C  complement checksum:   94\t",
         image28.substr(0, 0x24) + Bytes({0, 0, 0, 0x2C}) + Z(2) + Bytes({0, 0x94})},
        {"ChecksumWithLittleEndianSizeField",
         WithMarker(0x28, 0x20, kLe),
         {"CheckSum"},
         "filesize:      28\t  checksum:   6C  complement checksum:   94\t",
         WithMarker(0x28, 0x20, kLe).substr(0, 0x24) + Bytes({0x2C, 0, 0, 0}) + Z(2) + Bytes({0, 0x94})},
        {"ChecksumWithoutMarkerZeroesTheSizeField",
         std::string(0x28, '\x01'),
         {"checksum", "other"},
         "filesize:      28\t  checksum:   24  complement checksum:   DC\t",
         std::string(0x24, '\x01') + Z(4) + Z(2) + Bytes({0, 0xDC})},
        {"SixBytesNeedNoPadding",
         six,
         {"checksum"},
         "filesize:       6\t  checksum:   15  complement checksum:   EB\t",
         six + Bytes({0, 0xEB})},
        {"EmptyInput",
         "",
         {"checksum"},
         "filesize:       0\t  checksum:    0  complement checksum:    0\t",
         Z(4)},
        {"SizeFieldCutByTheEndOfTheInput",
         WithMarker(0x26, 0x20, kBe),
         {"checksum"},
         // Size 0x28; only its first two bytes lie inside the input.
         "filesize:      26\t  checksum:   40  complement checksum:   C0\t",
         WithMarker(0x26, 0x20, kBe).substr(0, 0x24) + Bytes({0, 0}) + Bytes({0, 0xC0})},
        {"OddLengthChecksum",
         WithMarker(0x29, 0x20, kBe).replace(0x28, 1, "\x05"),
         {"checksum"},
         // L + P + 2 = 0x29 + 1 + 2: size 0x2C; the odd byte is written once.
         "filesize:      29\t  checksum:   71  complement checksum:   8F\t",
         image28.substr(0, 0x24) + Bytes({0, 0, 0, 0x2C, 5}) + Z(1) + Bytes({0, 0x8F})},
        {"BootcodeReplacesTheLastWord",
         image2C,
         {"CHECKSUM", "BootCode"},
         "filesize:      2C\t  checksum: B5B8  complement checksum: 4A48\t",
         image2C.substr(0, 0x24) + Bytes({0, 0, 0, 0x2C}) + Z(2) + Bytes({0x4A, 0x48})},
        {"BootcodeLastWordIsTheSizeField",
         image28,
         {"checksum", "bootcode"},
         // The replaced low half 00 28 counts, then the complement takes its place.
         "filesize:      28\t  checksum: B5B4  complement checksum: 4A4C\t",
         image28.substr(0, 0x24) + Bytes({0, 0, 0x4A, 0x4C})},
        {"BootcodeEmptyInput",
         "",
         {"checksum", "bootcode"},
         "filesize:       0\t  checksum:    0  complement checksum:    0\t",
         Z(2)},
        {"BootcodeOddLength",
         Bytes({0x12, 0x34, 0x56}),
         {"checksum", "bootcode"},
         // Words 1234 and 5600 sum to 6834; the odd byte gives way to the complement.
         "filesize:       3\t  checksum: 6834  complement checksum: 97CC\t",
         Bytes({0x12, 0x34, 0x97, 0xCC})},
        {"NandbootMarkerAt0x60",
         nand,
         {"nandboot", "bootcode"},
         "filesize:      70\t  InsertFilesicze 0x64--67\t  checksum:B4  complement checksum:4C\t",
         nandOut + Z(2) + Bytes({0, 0x4C})},
        {"NandbootIgnoresAMarkerAt0x20",
         image28,
         {"NANDBOOT"},
         "filesize:      28\t  InsertFilesicze 0x64--67\t  checksum:40  complement checksum:C0\t",
         image28 + Z(2) + Bytes({0, 0xC0})},
        {"BaseAddressHeaderAndPadding",
         Bytes({1, 2, 3, 4, 5}),
         {"0x10000"},
         "filesize:       5\t  baseaddr:   10000\t",
         Bytes({0, 1, 0, 0, 0, 0, 0, 8, 1, 2, 3, 4, 5, 0, 0, 0})},
        {"BaseAddressWithBlanksAndCapitalX",
         Bytes({1, 2, 3, 4}),
         {" 0X1aBc "},
         "filesize:       4\t  baseaddr:    1ABC\t",
         Bytes({0, 0, 0x1A, 0xBC, 0, 0, 0, 4, 1, 2, 3, 4})},
        {"BaseAddressOfEightDigits",
         "",
         {"0xFFFFFFFF"},
         "filesize:       0\t  baseaddr:FFFFFFFF\t",
         Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"BaseAddressWithoutAnX",
         "ab",
         {"1234"},
         "filesize:       2\t  baseaddr:    1234\t",
         Bytes({0, 0, 0x12, 0x34, 0, 0, 0, 4}) + "ab" + Z(2)},
        // Words that are neither a mode nor wholly an address are refused
        // before any output is made.
        {"MistypedModeIsRefused", "ab", {"chekcsum"}, "filesize:       2\t" + kUsage, std::nullopt, 1},
        {"TextAroundTheAddressIsRefused",
         "ab",
         {"load@X1aBcx99"},
         "filesize:       2\t" + kUsage,
         std::nullopt,
         1},
        {"AddressWithoutDigitsIsRefused", "ab", {"0x"}, "filesize:       2\t" + kUsage, std::nullopt, 1},
        {"AddressOverThirtyTwoBitsIsRefused",
         "",
         {"0x123456789"},
         "filesize:       0\t" + kUsage,
         std::nullopt,
         1},
        {"EmptyModeIsRefused", "ab", {""}, "filesize:       2\t" + kUsage, std::nullopt, 1},
    };
}

class OskerinTest : public ::testing::TestWithParam<OskerinCase> {};

// Each case writes "in", runs "in out" plus its mode arguments, and checks status, report, an
// empty stderr, the output file and that the input is unchanged.
TEST_P(OskerinTest, WritesTheOutputLayout) {
    const OskerinCase &c = GetParam();
    TempDir dir;
    dir.WriteFile("in", c.input);
    std::vector<std::string> args{"in", "out"};
    args.insert(args.end(), c.modeArgs.begin(), c.modeArgs.end());
    const ProgramResult run = RunOskerin(dir, args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    if (c.output) {
        const std::string output = TempDir::ReadFile(dir / "out");
        EXPECT_EQ(output, *c.output);
        // Only reached when an output is expected, which every case gives only for an accepted
        // mode, so the optional from ChooseMode holds a value.
        const Mode mode = ChooseMode(c.modeArgs[0], c.modeArgs.size() > 1 ? c.modeArgs[1] : "")->mode;
        // Bootcode sums 16-bit words and the base address mode has no checksum, so the byte-sum
        // rule holds only for these two; for example 6C + 94 = 0x100.
        if (mode == Mode::Checksum || mode == Mode::Nandboot) {
            // The 8-bit modes make all output bytes add up to 0 modulo 256.
            const unsigned sum = std::accumulate(output.begin(), output.end(), 0u, [](unsigned s, char b) {
                return s + static_cast<unsigned char>(b);
            });
            EXPECT_EQ(sum % 256, 0u);
        }
    } else {
        // A refused mode must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
    EXPECT_EQ(TempDir::ReadFile(dir / "in"), c.input);
}

// The case name becomes the test name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Images, OskerinTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// Without a mode only the input's length in hex is reported, and no output is created whatever the
// second argument names.
TEST(OskerinCommandLineTest, FewerThanThreeArgumentsOnlyReportTheSize) {
    TempDir dir;
    dir.WriteFile("in", PatternBytes(0x1234, 1));
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"in"}, std::vector<std::string>{"in", "out"}}) {
        const ProgramResult run = RunOskerin(dir, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "filesize:    1234\t\t\t\t");
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

TEST(OskerinCommandLineTest, InputThatCannotBeOpened) {
    TempDir dir;
    ProgramResult run = RunOskerin(dir, {"missing", "out", "checksum"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\nCan not open file missing");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    // With no arguments at all the input name is empty, so the message ends right after "file ".
    run = RunOskerin(dir, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\nCan not open file ");
}

TEST(OskerinFileTest, OutputThatCannotBeCreated) {
    TempDir dir;
    dir.WriteFile("in", "abcd");
    // A folder in the output's place makes its creation fail, checked for both the checksum and
    // the base address path.
    std::filesystem::create_directory(dir / "out");
    for (const char *mode : {"checksum", "0x100"}) {
        const ProgramResult run = RunOskerin(dir, {"in", "out", mode});
        EXPECT_EQ(run.status, 1);
        // ends_with because the size report may come before the error.
        EXPECT_TRUE(run.out.ends_with("\nCan not create file out")) << run.out;
    }
}

// The output is created while the input is still to be read: never the same file.
TEST(OskerinFileTest, OutputThatIsTheInputIsRefused) {
    TempDir dir;
    const std::string input = WithMarker(0x28, 0x20, kBe);
    dir.WriteFile("in", input);
    // The symlink names the same file differently, so comparing argument strings alone would not
    // show that they match.
    std::filesystem::create_symlink(dir / "in", dir / "alias");
    // Each path must refuse before creating the output, which would truncate the input.
    for (const char *mode : {"checksum", "nandboot", "0x100"}) {
        const ProgramResult run = RunOskerin(dir, {"in", "alias", mode});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.ends_with("\nOutput file alias is the input file")) << run.out;
        EXPECT_EQ(TempDir::ReadFile(dir / "in"), input);
    }
}

TEST(OskerinFileTest, WriteErrorsAreFailures) {
    TempDir dir;
    dir.WriteFile("small", "abcd");
    // /dev/full accepts the open but fails writes; a four-byte and a 3 MiB input are each tried in
    // both modes.
    dir.WriteFile("large", PatternBytes(3 * 1024 * 1024, 1));
    for (const char *input : {"small", "large"}) {
        for (const char *mode : {"checksum", "0x100"}) {
            const ProgramResult run = RunOskerin(dir, {input, "/dev/full", mode});
            EXPECT_EQ(run.status, 1) << input << " " << mode;
            EXPECT_TRUE(run.out.ends_with("\nCan not write file /dev/full")) << run.out;
        }
    }
}

// A process's own memory file is a regular file whose first page cannot be read.
TEST(OskerinFileTest, ReadErrorInTheBaseAddressCopy) {
    TempDir dir;
    // "x10" selects the base address mode, which copies the input behind its header, so the read
    // failure shows up in that copy.
    const ProgramResult run = RunOskerin(dir, {"/proc/self/mem", "out", "x10"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.ends_with("\nCan not read file /proc/self/mem")) << run.out;
}

// A FIFO must not hang the open, nor a folder pass for an input.
TEST(OskerinFileTest, InputsThatAreNoRegularFilesCannotBeOpened) {
    TempDir dir;
    // Opening a FIFO for reading would block without a writer.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char *name : {"fifo", "folder"}) {
        const ProgramResult run = RunOskerin(dir, {name, "out", "x10"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, std::string("\nCan not open file ") + name);
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

// A length that does not fit the 32-bit size field is refused before anything is written.
TEST(OskerinFileTest, InputOfFourGibibytesIsTooLarge) {
    TempDir dir;
    dir.WriteFile("big", "");
    // 2^32 bytes is one more than the largest value the 32-bit size field holds.
    std::filesystem::resize_file(dir / "big", std::uint64_t{1} << 32); // sparse: takes no space
    const ProgramResult run = RunOskerin(dir, {"big", "out", "checksum"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\nFile too large big");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

// The mode parsing is called directly here, without running the program.
TEST(OskerinModeTest, ModeWordsAndBaseAddresses) {
    EXPECT_EQ(ChooseMode("ChEcKsUm", "")->mode, Mode::Checksum);
    EXPECT_EQ(ChooseMode("checksum", "BOOTCODE")->mode, Mode::Bootcode);
    EXPECT_EQ(ChooseMode("nandboot", "bootcode")->mode, Mode::Nandboot);
    EXPECT_FALSE(ChooseMode("checksums", ""));
    EXPECT_FALSE(ParseBaseAddress("abc0x12x34"));
    EXPECT_FALSE(ParseBaseAddress("X"));
    // Nine significant digits exceed 32 bits, while the leading zeros in "0x00000000FF" are
    // accepted because the value still fits.
    EXPECT_FALSE(ParseBaseAddress("0xFFFFFFFF1"));
    EXPECT_EQ(ParseBaseAddress("0x00000000FF"), 0xFFu);
    EXPECT_EQ(ParseBaseAddress("ff"), 0xFFu);
    EXPECT_EQ(ParseBaseAddress("x123"), 0x123u);
    // Only one prefix is stripped: "xx1" leaves "x1", which has no leading hex digit.
    EXPECT_FALSE(ParseBaseAddress("xx1"));
    // Blanks are trimmed before the prefix check, so "0x " becomes "0x" and the lone x stops the
    // parse.
    EXPECT_FALSE(ParseBaseAddress("0x "));
}

} // namespace
} // namespace vrdn::oskerin
