// "-r", "-m" and "-i": record header listings, run as the user runs them.
#include "FexmoRun.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>

namespace vrdn::fexmo::testing {
namespace {

using flashimage::FileKind;
using flashimage::testing::FlashImageBuilder;
using flashimage::testing::PatternBytes;
using flashimage::testing::ShortRecordNucleusFile;

// NUCLEUS record length.
constexpr std::uint32_t R = 0x4000;
// WinCE record length; it also fixes the spacing of the WinCE record addresses below.
constexpr std::uint32_t W = 0x4100;

struct DumpCase {
    std::string name;
    // The test appends "in", and also "out" unless the mode is "-i".
    std::vector<std::string> args; // the input is "in", the listing "out"
    std::string input;
    std::string out;
    // An empty string means that "out" exists and is empty.
    std::string listing; // bytes of "out"; "<none>" when it must not exist
    // Every case in the table ends with 0, including those that report an invalid file format.
    int status = 0;
};

const std::string kRHead = "\nDumping the record headers from in to out";
const std::string kMHead = "\nDumping the WinCE Bin File record headers from in to out:";

// Each case sets up one input file, passes one or more options, and gives the expected standard
// output and listing.
std::vector<DumpCase> Cases() {
    // Header counts: two NUCLEUS records and one WinMobile record. The second record's header says
    // 0x123 bytes, but its data is padded to R, so the record still takes a full slot.
    const std::string twoRecords = FlashImageBuilder(FileKind::Nucleus)
                                       .Words(2, 1)
                                       .Record(0, R, 1, PatternBytes(R, 1))
                                       .Record(0x8000, 0x123, 0, PatternBytes(0x123, 2), R)
                                       .Record(0x40000, W, 0xABC, "", W) // WinMobile: not listed
                                       .Bytes();
    // Three WinCE records of S, S + L, S + 2L and the end record.
    FlashImageBuilder winCe(FileKind::WinMobile);
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Record k starts k * W after 0x80000: 0x80000, 0x84100, 0x88200, with properties 0x1111,
        // 0x2222, 0x3333.
        winCe.Record(0x80000 + k * W, W, 0x1111 * (k + 1), PatternBytes(W, k));
    }
    winCe.EndRecord(W);
    // The bytes that one WinCE record takes: its 12-byte header plus W data bytes.
    const std::uint32_t whole = W + 12;
    const std::string recordLines = "#1: Addr: 0x80000\tLen: 0x4100\tprop: 0x1111\n"
                                    "#2: Addr: 0x84100\tLen: 0x4100\tprop: 0x2222\n";
    const std::string thirdLine = "#3: Addr: 0x88200\tLen: 0x4100\tprop: 0x3333\n";
    const std::string endLine = "#4: Addr: 0x0\tLen: 0x0\tprop: 0x0\n";
    // Expected standard output for "-m", where `length` is the image size word set by the case; %x
    // prints it as hex digits without padding.
    const auto mOut = [&](std::uint32_t length) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "\ngdwRecordLengh = 0x4100\n\nImage Addr = 0x80000\nImage Size = 0x%x\n", length);
        return kMHead + text;
    };
    return {
        {"NucleusRecordsOnly",
         {"-r"},
         twoRecords,
         kRHead + "\ngdwRecordLengh = 0x4000\n\nNUCLEUS record number = 0x2\nWinMobile record number = 0x1\n",
         "#1: Addr: 0x0\tLen: 0x4000\tprop: 0x1\n#2: Addr: 0x8000\tLen: 0x123\tprop: 0x0\n"},
        {"FfsRecordsStepByTheirLength",
         {"-r"},
         FlashImageBuilder(FileKind::NucleusFfs)
             .Words(2, 0)
             .Record(0x100, 0x4200, 0, "", 0x4200)
             .Record(0x200, 0x4200, 2, "", 0x4200)
             .Bytes(),
         kRHead + "\ngdwRecordLengh = 0x4200\n\nNUCLEUS record number = 0x2\nWinMobile record number = 0x0\n",
         "#1: Addr: 0x100\tLen: 0x4200\tprop: 0x0\n#2: Addr: 0x200\tLen: 0x4200\tprop: 0x2\n"},
        {"FileEndingRightBehindARecordHasNoPhantom",
         {"-r"},
         FlashImageBuilder(FileKind::Nucleus).Words(5, 0).Record(0, R, 0, "", R).Bytes(),
         kRHead + "\ngdwRecordLengh = 0x4000\n\nNUCLEUS record number = 0x5\nWinMobile record number = 0x0\n",
         "#1: Addr: 0x0\tLen: 0x4000\tprop: 0x0\n"},
        {"CutRecordReadsMissingWordsAsZero",
         {"-r"},
         FlashImageBuilder(FileKind::Nucleus)
             .Words(3, 0)
             .Record(0, R, 0, "", R)
             .Record(0x4000, R, 7, "", R)
             .Bytes(15 + R + 12 + 4),
         kRHead + "\ngdwRecordLengh = 0x4000\n\nNUCLEUS record number = 0x3\nWinMobile record number = 0x0\n",
         "#1: Addr: 0x0\tLen: 0x4000\tprop: 0x0\n#2: Addr: 0x4000\tLen: 0x0\tprop: 0x0\n"},
        {"WinCeFileIsNoNucleusFile",
         {"-r"},
         winCe.Words(0x80000, 2 * whole).Bytes(),
         kRHead + "\ngdwRecordLengh = 0x4100\n\nError, Invalid Bin file format.",
         ""},
        {"SignatureCutShort",
         {"-r"},
         "B10",
         kRHead + "Error, getRecordLength detects invalid file format.\n"
                  "\ngdwRecordLengh = 0x0\n\nError, Invalid Bin file format.",
         ""},
        {"WinCeRecordsUntilTheLengthRunsOut",
         {"-m"},
         winCe.Words(0x80000, 2 * whole).Bytes(),
         mOut(2 * whole),
         recordLines},
        {"WinCeEndRecordListedLast",
         {"-m"},
         winCe.Words(0x80000, 4 * whole).Bytes(),
         mOut(4 * whole),
         recordLines + thirdLine + endLine},
        {"WinCeLengthNoMultipleRunsToTheEnd",
         {"-m"},
         winCe.Words(0x80000, 1).Bytes(),
         mOut(1),
         recordLines + thirdLine + endLine},
        {"NucleusFileIsNoWinCeFile",
         {"-m"},
         twoRecords,
         kMHead + "\ngdwRecordLengh = 0x4000\n\nError, Invalid Bin file format.",
         ""},
        {"HeaderWithoutWinMobileRecords",
         {"-i"},
         twoRecords.substr(0, 11) + std::string(4, '\0') + twoRecords.substr(15),
         "\nDumping the record info in\ngdwRecordLengh = 0x4000\n\nNUCLEUS bin record = 0x2\nWinMobile bin "
         "record = "
         "0x0\n\nDump record header:\nAddr: 0x0\nLen: 0x4000\nProp: 0x1",
         "<none>"},
        {"HeaderShowsTheFirstWinMobileRecord",
         {"-i"},
         ShortRecordNucleusFile(2, 0x20, 1, 0x30),
         "\nDumping the record info in\ngdwRecordLengh = 0x4000\n\nNUCLEUS bin record = 0x2\nWinMobile bin "
         "record = "
         "0x1\n\nDump record header:\nAddr: 0x0\nLen: 0x20\nProp: 0x0"
         "\nDump record header:\nAddr: 0x0\nLen: 0x30\nProp: 0x1",
         "<none>"},
        {"HeaderOfAFileWithoutRecords",
         {"-i"},
         FlashImageBuilder(FileKind::Nucleus).Words(0, 3).Bytes(),
         "\nDumping the record info in\ngdwRecordLengh = 0x4000\n\nNUCLEUS bin record = 0x0\nWinMobile bin "
         "record = "
         "0x3\n\nDump record header:\nAddr: 0x0\nLen: 0x0\nProp: 0x0"
         "\nDump record header:\nAddr: 0x0\nLen: 0x0\nProp: 0x0",
         "<none>"},
    };
}

void PrintTo(const DumpCase &c, std::ostream *os) { *os << c.name; }

class FexmoDumpTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(FexmoDumpTest, ListsTheRecordHeaders) {
    const DumpCase &c = GetParam();
    TempDir dir;
    dir.WriteFile("in", c.input);
    std::vector<std::string> args = c.args;
    args.push_back("in");
    // "-i" takes only the input and prints to standard output; the other modes take an output file
    // as well.
    if (c.args.front() != "-i") {
        args.push_back("out");
    }
    const ProgramResult run = RunFexmo(dir, args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    if (c.listing == "<none>") {
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    } else {
        EXPECT_EQ(Read(dir / "out"), c.listing);
    }
    // No mode may change its input.
    EXPECT_EQ(Read(dir / "in"), c.input);
}

INSTANTIATE_TEST_SUITE_P(Files, FexmoDumpTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// These modes report open failures on standard output but exit with 0, unlike the conversion mode.
TEST(FexmoDumpFileTest, OpenFailuresStillEndWithZero) {
    TempDir dir;
    ProgramResult run = RunFexmo(dir, {"-r", "missing", "out"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.out,
        "\nDumping the record headers from missing to out\nError, failed to open the intput missing file");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    dir.WriteFile("in", FlashImageBuilder(FileKind::WinMobile).Bytes());
    std::filesystem::create_directory(dir / "folder");
    run = RunFexmo(dir, {"-m", "in", "folder"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "\nDumping the WinCE Bin File record headers from in to folder:\nError, failed to open the "
              "output file.");

    run = RunFexmo(dir, {"-i", "missing"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nDumping the record info missing\nError, failed to open the intput missing file");
}

TEST(FexmoDumpFileTest, ListingOverItsInputIsRefused) {
    TempDir dir;
    const std::string input = FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, "", R).Bytes();
    dir.WriteFile("in", input);
    // A hard link is the same file under a new name, so the refusal has to compare the files, not
    // their names.
    std::filesystem::create_hard_link(dir / "in", dir / "same");
    for (const char *option : {"-r", "-m"}) {
        const ProgramResult run = RunFexmo(dir, {option, "in", "same"});
        // This refusal exits with 1, whereas the failures in OpenFailuresStillEndWithZero exit
        // with 0.
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.ends_with("\nError, the output file same is also an input file.")) << run.out;
        EXPECT_EQ(Read(dir / "in"), input);
    }
}

TEST(FexmoDumpFileTest, ListingWriteErrorIsAFailure) {
    TempDir dir;
    dir.WriteFile("in", FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, "", R).Bytes());
    const ProgramResult run = RunFexmo(dir, {"-r", "in", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    // The listing's write error appears only after the summary has been printed, at the point
    // where the listing goes to the output.
    EXPECT_TRUE(run.out.ends_with("WinMobile record number = 0x0\n\nError, failed to write /dev/full"))
        << run.out;
}

} // namespace
} // namespace vrdn::fexmo::testing
