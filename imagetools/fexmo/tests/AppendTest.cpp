// "-w" and "-y", run as the user runs them.
#include "FexmoRun.h"
#include "WinCeAppender.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>

namespace vrdn::fexmo::testing {
namespace {

using flashimage::FileKind;
using flashimage::testing::FlashImageBuilder;
using flashimage::testing::PatternBytes;

// Each record on disk is this length plus its header, which is why the sizes below add 12.
constexpr std::uint32_t W = 0x4100;   // small-page WinMobile record length
constexpr std::uint32_t LW = 0x20200; // large-page WinMobile record length

// A NUCLEUS target whose first record has the WinMobile length, as "-w" takes.
std::string Target(std::uint32_t length = W, std::uint32_t winMobileCount = 0) {
    // Word 2 is the WinMobile count the append adds to; the single record keeps the target's
    // NUCLEUS count at 1.
    return FlashImageBuilder(FileKind::Nucleus)
        .Words(1, winMobileCount)
        .Record(0x1000, length, 0, PatternBytes(length, 9))
        .Bytes();
}

std::string RecordBytes(std::uint32_t address, std::uint32_t length, std::uint32_t checksum,
                        const std::string &data) {
    // With an empty signature only the two 4-byte header words come before the record, and
    // substr(8) drops them.
    return FlashImageBuilder("").Record(address, length, checksum, data).Bytes().substr(8);
}

// 15 bytes: the 7-byte signature followed by the NUCLEUS and WinMobile counts.
std::string Header(std::uint32_t nucleus, std::uint32_t winMobile) {
    return FlashImageBuilder(FileKind::Nucleus).Words(nucleus, winMobile).Bytes();
}

TEST(FexmoWinCeAppendTest, RebasesRecordsBehindTheTarget) {
    TempDir dir;
    const std::uint32_t s = 0x80000;
    FlashImageBuilder winCe(FileKind::WinMobile);
    // The first word is the image start S that each record's address is measured from; the
    // appender never reads the second word.
    winCe.Words(s, 3 * (W + 12));
    std::string appended;
    // B + k * (W - 0x100): each record takes one 0x4000 flash block.
    const std::uint32_t expected[] = {0x100000, 0x104000, 0x108000};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::string data = PatternBytes(W, k + 1);
        winCe.Record(s + k * W, W, 0xC0DE0000 + k, data);
        appended += RecordBytes(expected[k], W, 0xC0DE0000 + k, data);
    }
    // These bytes follow the end record, so they must leave no trace in the output.
    winCe.EndRecord(W).Append("trailing bytes are not read");
    dir.WriteFile("wince.bin", winCe.Bytes());
    const std::string target = Target();
    dir.WriteFile("nucleus.bin", target);
    // The flash start 0x100000 is B in the rebase formula.
    const ProgramResult run = RunFexmo(dir, {"-w", "wince.bin", "nucleus.bin", "0x100000"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\ngdwRecordLengh = 0x4100\n\n3 records convert to NUCLEUS bin file");
    // target.substr(15) keeps the original record untouched, and only the header counts change, to
    // 1 and 3.
    EXPECT_TRUE(Read(dir / "nucleus.bin") == Header(1, 3) + target.substr(15) + appended);
    // The log holds the kind line from getRecordLength and the summary written with the new
    // header.
    EXPECT_EQ(Read(dir / "Fexmo.log"), "File type is WinMobile bin file.\n\ngdwRecordLengh = 0x4100\n"
                                       "\n\n=========================================="
                                       "\n Final Bin created Summary"
                                       "\n=========================================="
                                       "\nNumber of NUCLEUS Bin File Record = 0x1"
                                       "\nNumber of WinMobile Bin File Record = 0x3");
}

// An address that is not wholly a hexadecimal number of at most 32 bits is
// refused before anything is read or written: a typo must not rebase the
// records to the digits before it.
TEST(FexmoWinCeAppendTest, MistypedAddressLeavesTheTargetUnchanged) {
    TempDir dir;
    dir.WriteFile("wince.bin", FlashImageBuilder(FileKind::WinMobile)
                                   .Words(0x80000, W + 12)
                                   .Record(0x80000, W, 1, PatternBytes(W, 1))
                                   .EndRecord(W)
                                   .Bytes());
    const std::string target = Target();
    dir.WriteFile("nucleus.bin", target);
    // Trailing O, non-hex digits, spaces, signs, an empty value, a missing or misplaced 0x, and
    // values above 32 bits are all refused.
    for (const char *address :
         {"0x10000O", "0x1g", "1000 ", " 1000", "-1", "+1", "0x", "", "x1000", "0x100000000", "123456789"}) {
        const ProgramResult run = RunFexmo(dir, {"-w", "wince.bin", "nucleus.bin", address});
        // Address refusals exit with 1, while refusals inside the appender return -1 and show as
        // 255.
        EXPECT_EQ(run.status, 1) << address;
        EXPECT_EQ(run.out, std::string("\nError, Invalid Flash Start address ") + address + ", Program exit.")
            << address;
        EXPECT_TRUE(Read(dir / "nucleus.bin") == target) << address;
        // The log is opened only once an action runs, and the address is refused before that.
        EXPECT_FALSE(std::filesystem::exists(dir / "Fexmo.log")) << address;
    }
}

TEST(FexmoWinCeAppendTest, LargePageRebase) {
    TempDir dir;
    const std::string data = PatternBytes(LW, 1);
    // S = 0x1000 and the record is one LW past it, so with D = 0x200 it lands at 0 + 0x20200 -
    // 0x200 = 0x20000.
    dir.WriteFile("wince.bin", FlashImageBuilder(FileKind::WinMobile)
                                   .Words(0x1000, 0)
                                   .Record(0x21200, LW, 5, data)
                                   .EndRecord(LW)
                                   .Bytes());
    // The target already counts 2 WinMobile records, so the one appended brings the count to 3.
    const std::string target = Target(LW, 2);
    dir.WriteFile("nucleus.bin", target);
    // The geometry option must come before the action to take effect.
    const ProgramResult run = RunFexmo(dir, {"-l", "-w", "wince.bin", "nucleus.bin", "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\ngdwRecordLengh = 0x20200\n\n3 records convert to NUCLEUS bin file");
    EXPECT_TRUE(Read(dir / "nucleus.bin") ==
                Header(1, 3) + target.substr(15) + RecordBytes(0x20000, LW, 5, data));
}

TEST(FexmoWinCeAppendTest, RebaseArithmetic) {
    // Record k of length L from S lands at B + k * (L - D).
    EXPECT_EQ(WinCeAppender::Rebase(0x80000 + 2 * W, 0x80000, 0x100000, 0x100, W), 0x108000u);
    // The large-page case: one whole record of 0x20200 minus its 0x200 excess gives 0x20000.
    EXPECT_EQ(WinCeAppender::Rebase(0x21200, 0x1000, 0, 0x200, LW), 0x20000u);
    // 32-bit arithmetic: an address below the image start wraps as it does on the phone.
    EXPECT_EQ(WinCeAppender::Rebase(0, 0x10, 0x20, 0x100, W),
              0x20u + 0xFFFFFFF0u - 0x100u * (0xFFFFFFF0u / W));
}

TEST(FexmoWinCeAppendTest, WinCeFileEndingBehindAWholeRecordAppendsAll) {
    TempDir dir;
    const std::string data = PatternBytes(W, 1);
    // The file has no end record, so the loop stops at end of input after one whole record.
    dir.WriteFile("wince.bin",
                  FlashImageBuilder(FileKind::WinMobile).Words(0, 0).Record(0x10, W, 1, data).Bytes());
    const std::string target = Target();
    dir.WriteFile("nucleus.bin", target);
    // The address is read as hexadecimal even without 0x, so the record at S + 0x10 lands at
    // 0x1010.
    const ProgramResult run = RunFexmo(dir, {"-w", "wince.bin", "nucleus.bin", "1000"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Read(dir / "nucleus.bin") ==
                Header(1, 1) + target.substr(15) + RecordBytes(0x1010, W, 1, data));
}

TEST(FexmoWinCeAppendTest, OnlyAnEndRecordRewritesTheSameCounts) {
    TempDir dir;
    dir.WriteFile("wince.bin", FlashImageBuilder(FileKind::WinMobile).Words(0, 0).EndRecord(W).Bytes());
    // Rewriting the header with unchanged counts leaves every byte as it was.
    const std::string target = Target(W, 2);
    dir.WriteFile("nucleus.bin", target);
    const ProgramResult run = RunFexmo(dir, {"-w", "wince.bin", "nucleus.bin", "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\ngdwRecordLengh = 0x4100\n\n2 records convert to NUCLEUS bin file");
    EXPECT_EQ(Read(dir / "nucleus.bin"), target);
}

struct RefusalCase {
    std::string name;
    std::string winCe;
    std::string target;
    std::string out;
};

std::vector<RefusalCase> RefusalCases() {
    // Two whole records and an end record form the base that several cases cut short.
    const std::string winCe = FlashImageBuilder(FileKind::WinMobile)
                                  .Words(0, 0)
                                  .Record(0x10, W, 1, PatternBytes(W, 1))
                                  .Record(0x10 + W, W, 2, PatternBytes(W, 2))
                                  .EndRecord(W)
                                  .Bytes();
    const std::string head = "\ngdwRecordLengh = 0x4100\n";
    const std::string mismatch =
        "\nError, NUCLUES Bin file block size does not match the program block size.";
    // What "-c" writes: records of one block, not of the WinMobile length.
    const std::string fromList =
        FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, 0x4000, 0, "", 0x4000).Bytes();
    // These cases cover: a target without a whole first record header, so its length cannot match;
    // a target of another kind or no kind; the target itself given as the WinCE file; a WinCE file
    // cut inside a record or a record header; and a record claiming length 0.
    return {
        {"ListConversionOutputHasTheBlockLength", winCe, fromList, mismatch},
        {"TargetTooShortForARecordHeader", winCe, Target().substr(0, 20), mismatch},
        {"TargetOfAnotherKind", winCe, "B200FF\n" + Target().substr(7),
         "\nError, Invalid NUCLEUS bin file format."},
        {"TargetThatIsARawImage", winCe, "raw", "\nError, Invalid NUCLEUS bin file format."},
        {"WinCeFileOfAnotherKind", Target(), Target(W, 4),
         "\ngdwRecordLengh = 0x4000\n"
         "\nError, Invalid WinCE bin file format.\n4 records convert to NUCLEUS bin file"},
        {"WinCeFileEndsInsideARecord", winCe.substr(0, winCe.size() - W - 12 - 1), Target(),
         head + "\nError, the WinCE bin file ends inside a record."},
        {"WinCeFileEndsInsideARecordHeader", winCe.substr(0, 15 + W + 12 + 6), Target(),
         head + "\nError, the WinCE bin file ends inside a record."},
        {"WinCeRecordOfLengthZero",
         FlashImageBuilder(FileKind::WinMobile)
             .Words(0, 0)
             .Record(0x10, W, 1, "", W)
             .Record(0x20, 0, 2, "", W)
             .EndRecord(W)
             .Bytes(),
         Target(), head + "\nError, WinCE record 2 has length 0."},
    };
}

// Names each case after its name field, so a failure shows which file pair was refused.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class FexmoWinCeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Every refusal leaves the target byte for byte as it was.
TEST_P(FexmoWinCeRefusalTest, LeavesTheTargetUnchanged) {
    const RefusalCase &c = GetParam();
    TempDir dir;
    dir.WriteFile("wince.bin", c.winCe);
    dir.WriteFile("nucleus.bin", c.target);
    const ProgramResult run = RunFexmo(dir, {"-w", "wince.bin", "nucleus.bin", "0"});
    // The appender's -1 appears as exit status 255.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, c.out);
    // Counted errors after appending began must be undone by RestoreTarget; earlier ones must
    // write nothing.
    EXPECT_TRUE(Read(dir / "nucleus.bin") == c.target);
}

// The case names become the test names, so they must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(Files, FexmoWinCeRefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto &info) { return info.param.name; });

TEST(FexmoWinCeAppendFileTest, FilesThatCannotBeOpened) {
    TempDir dir;
    dir.WriteFile("nucleus.bin", Target());
    ProgramResult run = RunFexmo(dir, {"-w", "missing", "nucleus.bin", "0"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "\nError: Failed to open the WinMobile bin file missing");
    // The second name is the target, opened for update, so a missing file is refused rather than
    // created.
    run = RunFexmo(dir, {"-w", "nucleus.bin", "missing", "0"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "\nError: Failed to open the input output missing");
}

TEST(FexmoWinCeAppendFileTest, TargetAsItsOwnWinCeFileStaysUnchanged) {
    TempDir dir;
    const std::string target = Target();
    dir.WriteFile("nucleus.bin", target);
    // Read as a WinCE file, the target has the NUCLEUS signature, so it is refused and its header
    // is rewritten with the same counts.
    const ProgramResult run = RunFexmo(dir, {"-w", "nucleus.bin", "nucleus.bin", "0"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(Read(dir / "nucleus.bin"), target);
}

// A write that fails part way puts the target back to its old length.
TEST(FexmoWinCeAppendFileTest, WriteErrorRestoresTheTarget) {
    TempDir dir;
    FlashImageBuilder winCe(FileKind::WinMobile);
    winCe.Words(0, 0);
    for (std::uint32_t k = 0; k < 8; ++k) {
        winCe.Record(0x10 + k * W, W, 1, PatternBytes(W, k));
    }
    dir.WriteFile("wince.bin", winCe.EndRecord(W).Bytes());
    const std::string target = Target();
    dir.WriteFile("nucleus.bin", target);
    // The limit leaves room for three records of W + 12 bytes, so a write or the flush fails on
    // the fourth, and the target must return to its old size and header.
    const ProgramResult run = RunFexmo(dir, {"-w", "wince.bin", "nucleus.bin", "0"},
                                       {.env = {}, .fileSizeLimit = target.size() + 3 * (W + 12)});
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.out.ends_with("\nError, failed to write nucleus.bin")) << run.out;
    EXPECT_TRUE(Read(dir / "nucleus.bin") == target);
}

struct AndroidCase {
    std::string option;
    std::string total;
};

void PrintTo(const AndroidCase &c, std::ostream *os) { *os << c.option; }

class FexmoAndroidSystemTest : public ::testing::TestWithParam<AndroidCase> {};

TEST_P(FexmoAndroidSystemTest, ReadsPagesAndLeavesAnEmptyOutput) {
    TempDir dir;
    // The input is 4224 bytes; each geometry option leads to a different printed total for the
    // same input.
    dir.WriteFile("system.img", PatternBytes(4224, 1));
    dir.WriteFile("system.bin", "old content");
    const ProgramResult run = RunFexmo(dir, {GetParam().option, "-y", "system.img", "system.bin"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "Anroid Kernel file system.img to system.bin\nTotal block size = " + GetParam().total + "\n");
    // The output's old content is gone: it is truncated and receives no bytes.
    EXPECT_EQ(Read(dir / "system.bin"), "");
}

INSTANTIATE_TEST_SUITE_P(Geometries, FexmoAndroidSystemTest,
                         ::testing::Values(AndroidCase{"-s", "16896"}, AndroidCase{"-l", "135168"},
                                           AndroidCase{"-g", "270336"}));

TEST(FexmoAndroidSystemFileTest, Failures) {
    TempDir dir;
    ProgramResult run = RunFexmo(dir, {"-y", "missing", "out"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "Anroid Kernel file missing to out\n\nError: Failed to open the input file missing");
    // A missing input ends the run before the output is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    dir.WriteFile("in", "data");
    std::filesystem::create_directory(dir / "folder");
    run = RunFexmo(dir, {"-y", "in", "folder"});
    EXPECT_EQ(run.status, 255);
    // A directory cannot be opened as the output file.
    EXPECT_EQ(run.out, "Anroid Kernel file in to folder\n\nError: Failed to open the input output folder");

    // The output reaches the input through a link, and the run must notice that it names the same
    // file.
    std::filesystem::create_symlink(dir / "in", dir / "alias");
    run = RunFexmo(dir, {"-y", "in", "alias"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out,
              "Anroid Kernel file in to alias\n\nError, the output file alias is also an input file.");
    // The input must be unchanged after the refused run.
    EXPECT_EQ(Read(dir / "in"), "data");
}

} // namespace
} // namespace vrdn::fexmo::testing
