// "-c": image lists to RAW NUCLEUS flash image files, run as the user runs it.
#include "FexmoRun.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace vrdn::fexmo::testing {
namespace {

using flashimage::FileKind;
using flashimage::testing::FlashImageBuilder;
using flashimage::testing::PatternBytes;

// Record length of a NUCLEUS file when no "-l" is given; every expected record below holds this
// many data bytes.
constexpr std::uint32_t R = 0x4000;
// Standard output of every conversion that gets as far as reading the list; failure texts are
// appended to it.
const std::string kOk = "\ngdwRecordLengh = 0x4000\n";
// The size of the file header, left as zero bytes at the start of the output when a run fails
// after writing records.
const std::string kNoHeader = std::string(15, '\0');

std::string FF(std::size_t n) { return std::string(n, '\xFF'); }

// One record's bytes on disk: header and `data` filled with 0xFF to R bytes.
std::string Rec(std::uint32_t address, std::uint32_t property, const std::string &data) {
    const auto header = flashimage::RecordHeader{address, R, property}.Encode();
    return std::string(header.begin(), header.end()) + data + FF(R - data.size());
}

struct ConversionCase {
    std::string name;
    // Name and content pairs written into the run's folder before the list.
    std::vector<std::pair<std::string, std::string>> files;
    std::string list;
    // Expected exit status of the run.
    int status;
    // Expected standard output, compared whole.
    std::string out;
    // An empty string here demands an empty output file, which is what failures leave when no
    // record has been completed.
    std::optional<std::string> output; // bytes of "out" when they matter
    // Expected standard error, compared whole.
    std::string err = "";
    // Used as the whole argument list when it starts with "-c"; otherwise "-c list out" is
    // appended to it.
    std::vector<std::string> options = {};
};

// Each case holds a list, the files it names, and the run's expected status, texts and output
// bytes. Addresses without "0x" are still read as hexadecimal.
std::vector<ConversionCase> Cases() {
    // The two 0x100-byte images use different pattern seeds, so a record that mixes them shows
    // which bytes came from which.
    const std::string a = PatternBytes(0x100, 1);
    const std::string b = PatternBytes(0x100, 2);
    // 0x4001 bytes: one byte more than a record, so the image spills exactly one byte into a
    // second record.
    const std::string big = PatternBytes(0x4001, 3);
    const std::string block = PatternBytes(0x4000, 4);
    // Fills two records completely, so both are written before a later line can fail.
    const std::string twoBlocks = PatternBytes(0x8000, 5);
    // Even with no images, a successful run writes a file header.
    return {
        {"EmptyList", {}, "", 0, kOk, FlashImageBuilder(FileKind::Nucleus).Bytes()},
        {"OnlyCommentsAndOneTokenLines",
         {{"a.bin", a}},
         "# a.bin 0\n\na.bin\n   \n#\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Bytes()},
        {"TwoImagesShareOneRecord",
         {{"a.bin", a}, {"b.bin", b}},
         "a.bin 0\nb.bin 0x200\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, a + FF(0x100) + b, R).Bytes()},
        {"SecondImageOnTheNextRecord",
         {{"a.bin", a}, {"b.bin", b}},
         "a.bin 0\nb.bin 4000\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0, R, 0, a, R)
             .Record(0x4000, R, 0, b, R)
             .Bytes()},
        {"OneByteMoreThanARecord",
         {{"big.bin", big}},
         "big.bin 0x8000\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0x8000, R, 0, big.substr(0, R))
             .Record(0xC000, R, 0, big.substr(R), R)
             .Bytes()},
        {"ExactlyOneRecordHasNoPadding",
         {{"block.bin", block}},
         "block.bin 4000\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0x4000, R, 0, block).Bytes()},
        {"EbootMarksTheRecordsItOpens",
         {{"big.bin", big}, {"b.bin", b}},
         "big.bin 0 eboot\nb.bin 0x4100\n",
         0,
         kOk,
         // b starts inside the record big opened: the record keeps property 1.
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0, R, 1, big.substr(0, R))
             .Record(0x4000, R, 1, big.substr(R) + FF(0xFF) + b, R)
             .Bytes()},
        {"EbootInCapitalsIsNoKeyword",
         {{"a.bin", a}},
         "a.bin 0 EBOOT\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, a, R).Bytes()},
        {"EbootBehindCarriageReturnLineEnds",
         {{"a.bin", a}},
         "a.bin 0 eboot\r\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 1, a, R).Bytes()},
        {"FiveTokensPackAndReportTwice",
         {{"a.bin", a}},
         "a.bin 0 eboot more more\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 1, a, R).Bytes(),
         "Error, Invalid argument found. just ignored.Error, Invalid argument found. just ignored."},
        {"EmptyImageOpensNoRecordAndIsNotAligned",
         {{"a.bin", a}, {"empty.bin", ""}, {"b.bin", b}},
         "a.bin 0\nempty.bin 0x4100\nb.bin 0x8000\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0, R, 0, a, R)
             .Record(0x8000, R, 0, b, R)
             .Bytes()},
        {"EmptyImageInsideAnImageIsNoOverlap",
         {{"block.bin", block}, {"empty.bin", ""}, {"b.bin", b}},
         "block.bin 0\nempty.bin 0x100\nb.bin 0x4000\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0, R, 0, block)
             .Record(0x4000, R, 0, b, R)
             .Bytes()},
        {"LargePageGeometry",
         {{"a.bin", a}},
         "a.bin 20000\n",
         0,
         "\ngdwRecordLengh = 0x20000\n",
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0x20000, 0x20000, 0, a, 0x20000).Bytes(),
         "",
         {"-l"}},
        {"NonAsciiImageName",
         {{"d\xE9j\xE0.bin", a}},
         "d\xE9j\xE0.bin 0\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, a, R).Bytes()},
        {"LineOfTheLongestLength",
         {{"a.bin", a}},
         "a.bin 0" + std::string(1023 - 7, ' ') + "\r\n",
         0,
         kOk,
         FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, a, R).Bytes()},
        // Failures: the records written so far stay, the header does not come.
        {"OverlapWithTheOpenRecord",
         {{"a.bin", a}, {"b.bin", b}},
         "a.bin 0\nb.bin 0x80\n",
         1,
         kOk + "\nException Raised: Error, image address overlapping detected! Image Address: 0x80",
         ""},
        {"OverlapBehindARecordBoundary",
         {{"two.bin", twoBlocks}, {"b.bin", b}},
         "two.bin 0\nb.bin 0x4000\n",
         1,
         kOk + "\nException Raised: Error, image address overlapping detected! Image Address: 0x4000",
         kNoHeader + Rec(0, 0, twoBlocks.substr(0, R)) + Rec(0x4000, 0, twoBlocks.substr(R))},
        {"MisalignedNewRecord",
         {{"block.bin", block}, {"b.bin", b}},
         "block.bin 0\nb.bin 0x4100\n",
         1,
         kOk + "\nInner Exception raised:Error, Image Address is NOT aligned with block size."
               "\nImage Address: 0x4100 Block Size: 0x4000"
               "\nOuter Exception raised:Error, Image Address is NOT aligned with block size.",
         kNoHeader + Rec(0, 0, block)},
        {"SameAddressTwice",
         {{"a.bin", a}, {"b.bin", b}},
         "a.bin 0x4000\nb.bin 4000\n",
         1,
         kOk +
             "\nError, The image address is smaller than the previous one, please check the image list file."
             "\nImage: b.bin\nAddress: 0x4000\nProgram Exit!\n",
         ""},
        {"SmallerAddress",
         {{"a.bin", a}, {"b.bin", b}},
         "a.bin 0x4000\nb.bin 0\nnever.bin 0x8000\n",
         1,
         kOk +
             "\nError, The image address is smaller than the previous one, please check the image list file."
             "\nImage: b.bin\nAddress: 0x0\nProgram Exit!\n",
         ""},
        {"AddressWithTheTopBitSet",
         {{"a.bin", a}},
         "a.bin 80000000\n",
         1,
         kOk +
             "\nError, The image address is smaller than the previous one, please check the image list file."
             "\nImage: a.bin\nAddress: 0x80000000\nProgram Exit!\n",
         ""},
        {"ImageThatCannotBeOpened",
         {{"a.bin", a}},
         "a.bin 0\nmissing.bin 0x4000\n",
         1,
         kOk + "\nError, Failed to open missing.bin!\nProgram Exit!\n",
         ""},
        {"LineTooLong",
         {{"a.bin", a}},
         "a.bin 0" + std::string(1024 - 7, ' ') + "\nb.bin 0x4000\n",
         1,
         kOk + "\nError, list line is longer than 1023 characters.\nProgram Exit!\n",
         ""},
        // An address must be wholly a hexadecimal number of at most 32 bits:
        // the run stops at the line, and what it leaves has no header.
        {"AddressWithALetterO",
         {{"a.bin", a}, {"b.bin", b}},
         "a.bin 0\nb.bin 0x8000O\n",
         1,
         kOk + "\nError, Invalid image address in list line 2: b.bin 0x8000O\nProgram Exit!\n",
         ""},
        {"AddressCutByALetter",
         {{"a.bin", a}},
         "a.bin 0x1g eboot\n",
         1,
         kOk + "\nError, Invalid image address in list line 1: a.bin 0x1g eboot\nProgram Exit!\n",
         ""},
        {"AddressWithoutDigitsBehindCommentsAndEmptyLines",
         {{"a.bin", a}},
         "# images\n\na.bin 0x\r\n",
         1,
         kOk + "\nError, Invalid image address in list line 3: a.bin 0x\nProgram Exit!\n",
         ""},
        {"AddressBeyond32Bits",
         {{"a.bin", a}},
         "a.bin 0x100004000\n",
         1,
         kOk + "\nError, Invalid image address in list line 1: a.bin 0x100004000\nProgram Exit!\n",
         ""},
        {"AddressWithASign",
         {{"a.bin", a}},
         "a.bin -4000\n",
         1,
         kOk + "\nError, Invalid image address in list line 1: a.bin -4000\nProgram Exit!\n",
         ""},
        {"AddressMistypedAfterAWholeRecord",
         {{"block.bin", block}, {"b.bin", b}},
         "block.bin 0\nb.bin 0x4000h\n",
         1,
         kOk + "\nError, Invalid image address in list line 2: b.bin 0x4000h\nProgram Exit!\n",
         kNoHeader + Rec(0, 0, block)},
        {"ListThatCannotBeOpened",
         {},
         "",
         255,
         "\nError: Failed to open the input file missing",
         std::nullopt,
         "",
         {"-c", "missing", "out"}},
    };
}

// gtest prints a failing parameter through this, so a failure shows the case name instead of a
// dump of its bytes.
void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }

class FexmoConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(FexmoConversionTest, WritesTheRecordsAndTexts) {
    const ConversionCase &c = GetParam();
    TempDir dir;
    for (const auto &[name, bytes] : c.files) {
        dir.WriteFile(name, bytes);
    }
    dir.WriteFile("list", c.list);
    std::vector<std::string> args = c.options;
    // Cases whose own options start with "-c" pass their full argument list, as
    // ListThatCannotBeOpened does to name a missing list.
    if (args.empty() || args.front() != "-c") {
        args.insert(args.end(), {"-c", "list", "out"});
    }
    const ProgramResult run = RunFexmo(dir, args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // Cases with no expected output (std::nullopt) do not look at "out", which may not even exist.
    if (c.output) {
        const std::string output = Read(dir / "out");
        // Comparing sizes first gives a readable message; the byte comparison below only reports
        // that the bytes differ, which avoids printing up to several records of binary data.
        EXPECT_EQ(output.size(), c.output->size());
        EXPECT_TRUE(output == *c.output) << "output bytes differ";
    }
    // Every case expects the log to exist, including the failures and the run whose list cannot be
    // opened.
    EXPECT_TRUE(std::filesystem::exists(dir / "Fexmo.log"));
}

// The case names become test names, so gtest requires them to contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lists, FexmoConversionTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// Both images fall in one record, so the log's summary counts one NUCLEUS record and no WinMobile
// records.
TEST(FexmoConversionLogTest, LogsEachImageAndTheSummary) {
    TempDir dir;
    dir.WriteFile("a.bin", PatternBytes(0x100, 1));
    dir.WriteFile("b.bin", PatternBytes(0x100, 2));
    dir.WriteFile("list", "a.bin 0\nb.bin 0x200\n");
    ASSERT_EQ(RunFexmo(dir, {"-c", "list", "out"}).status, 0);
    EXPECT_EQ(Read(dir / "Fexmo.log"),
              "File type is RAW NUCLEUS bin file.\n\ngdwRecordLengh = 0x4000\n"
              "\n\nProcessing image file:\na.bin\nImage Size = 0x100\nStart Address = 0x0"
              "\n\nProcessing image file:\nb.bin\nImage Size = 0x100\nStart Address = 0x200"
              "\n\n=========================================="
              "\n Final Bin created Summary"
              "\n=========================================="
              "\nNumber of NUCLEUS Bin File Record = 0x1"
              "\nNumber of WinMobile Bin File Record = 0x0");
    // 16411 = 15 header bytes + 12 record header bytes + 0x4000 data bytes, which is one whole
    // record.
    EXPECT_EQ(Read(dir / "out").size(), 16411u);
}

TEST(FexmoConversionFileTest, OutputThatCannotBeCreated) {
    TempDir dir;
    dir.WriteFile("list", "");
    // A folder named "out" makes creating the output fail; this ends with status 255, like an
    // unopenable list.
    std::filesystem::create_directory(dir / "out");
    const ProgramResult run = RunFexmo(dir, {"-c", "list", "out"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "\nError: Failed to open the input output out");
}

// Write errors end the run with a failure, also the ones stdio only reports
// when the file is closed.
TEST(FexmoConversionFileTest, WriteErrorsAreFailures) {
    TempDir dir;
    dir.WriteFile("a.bin", PatternBytes(0x100, 1));
    dir.WriteFile("list", "a.bin 0\n");
    dir.WriteFile("empty", "");
    // /dev/full accepts opening but fails every write, so the error comes from writing and not
    // from opening.
    ProgramResult run = RunFexmo(dir, {"-c", "list", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kOk + "\nError, failed to write /dev/full");
    // An empty list writes only the file header, a write small enough that its error may surface
    // only when the file is closed.
    run = RunFexmo(dir, {"-c", "empty", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kOk + "\nError, failed to write /dev/full");
}

// Names that are not regular files: a FIFO must not hang the run, a folder
// must not pass for an image of 0xFF bytes. Both read as unreadable images.
TEST(FexmoConversionFileTest, ListOrImagesThatAreNoRegularFilesAreUnreadable) {
    TempDir dir;
    dir.WriteFile("a.bin", PatternBytes(0x100, 1));
    // mkfifo creates the FIFO with no writer; opening it for reading blocks until a writer
    // appears, which is what the time limits guard against.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char *name : {"fifo", "folder"}) {
        dir.WriteFile("list", std::string("a.bin 0\n") + name + " 0x4000\n");
        // The 20-second limit makes a hang end as a failed run instead of blocking the test suite.
        ProgramResult run = RunFexmo(dir, {"-c", "list", "out"}, {.limit = std::chrono::seconds(20)});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, kOk + "\nError, failed to read " + name) << name;

        run = RunFexmo(dir, {"-c", name, "out2"}, {.limit = std::chrono::seconds(20)});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, std::string("\nError, failed to read ") + name) << name;
        // When the list itself is unreadable, the run stops before it creates the output file.
        EXPECT_FALSE(std::filesystem::exists(dir / "out2"));
        // The other modes treat them as files that cannot be opened.
        run = RunFexmo(dir, {"-t", name}, {.limit = std::chrono::seconds(20)});
        // Under "-t" these names end with status 255; under "-i" the run reports an open failure
        // but still exits with 0.
        EXPECT_EQ(run.status, 255) << name;
        run = RunFexmo(dir, {"-i", name}, {.limit = std::chrono::seconds(20)});
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_TRUE(run.out.ends_with(std::string("\nError, failed to open the intput ") + name + " file"))
            << run.out;
    }
}

// The output must not truncate the list or an image it names.
TEST(FexmoConversionFileTest, OutputThatIsAnInputIsRefused) {
    TempDir dir;
    const std::string image = PatternBytes(0x100, 1);
    dir.WriteFile("a.bin", image);
    const std::string list = "a.bin 0\n";
    dir.WriteFile("list", list);
    std::filesystem::create_symlink(dir / "a.bin", dir / "alias.bin");
    // The symlink and "./list" name the same files under different spellings, so the refusal must
    // compare the files themselves, not their names.
    for (const char *output : {"list", "a.bin", "alias.bin", "./list"}) {
        const ProgramResult run = RunFexmo(dir, {"-c", "list", output});
        EXPECT_EQ(run.status, 255) << output;
        EXPECT_EQ(run.out, std::string("\nError, the output file ") + output + " is also an input file.");
        // Both inputs are checked after every attempt, so an output opened with truncation would
        // be caught at once.
        EXPECT_EQ(Read(dir / "a.bin"), image);
        EXPECT_EQ(Read(dir / "list"), list);
    }
}

} // namespace
} // namespace vrdn::fexmo::testing
