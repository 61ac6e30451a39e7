// Fexmo's command line, run as the user runs it.
#include "FexmoRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vrdn::fexmo::testing {
namespace {

// The help text must match byte for byte; it is printed for "-h" and for an empty command line.
const std::string kUsage = "Fexmo version 1.0\n"
                           "\nUsage: \tFexmo [-s|-l|g] [-options] [input_file] [output_file] [address]\n"
                           "\n\t-s -- Small Flash page size"
                           "\n\t-l -- Large Flash page size(2K page)"
                           "\n\t-g -- Giant Flash page size(4K page)"
                           "\nOptions"
                           "\n\t-t -- Convert bin file to NUCLES image file"
                           "\n\t\tinput file : Specifies the path of bin file"
                           "\n\n\t-c -- Create bin file from multiple NUCLES image files."
                           "\n\t\tinput file : Specifies the list of NUCLES image files"
                           "\n\t\toutput file: Specifies output bin file"
                           "\n\n\t-r -- Extracting the NUCLEUS bin file's record headers into another file"
                           "\n\t\tinput file : Specifies the input bin file"
                           "\n\t\toutput file: Specifies output target file"
                           "\n\n\t-m -- Extracting the WinCE bin file's record headers into another file"
                           "\n\t\tinput file : Specifies the input WinCE bin file"
                           "\n\t\toutput file: Specifies output target file"
                           "\n\n\t-w -- Append the WinCE bin file to NUCLEUS bin file"
                           "\n\t\tinput file : WinCE bin file"
                           "\n\t\toutput file: NUCLEUS bin file"
                           "\n\t\tAddress    : Flash Start Address"
                           "\n\n\t-i -- Dump the NUCLEUS bin file header onto the screen"
                           "\n\t\tinput file : NUCLEUS bin file"
                           "\n\n\t-k -- Create a Bin file from ANDROID boot(kernel) image"
                           "\n\t\tinput file  : Android Boot(Kernel) Image"
                           "\n\t\toutput file : Generated Bin file"
                           "\n\n\t-y -- Create a Bin file from ANDROID sysem image"
                           "\n\t\tinput file  : Android sysem Image"
                           "\n\t\toutput file : Generated Bin file"
                           "\n\n";

const std::string kInputMissing = "\nError, input file is missing.";
const std::string kOutputMissing = "\nError, output file is missing.";
// Printed for an unknown option, an uppercase option, or a bare name where an option is expected.
const std::string kInvalid = "\nError, Invalid option. please type -h option for help.";

struct CommandCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};

void PrintTo(const CommandCase &c, std::ostream *os) {
    for (const std::string &arg : c.args) {
        *os << arg << ' ';
    }
}

class FexmoCommandLineFaultTest : public ::testing::TestWithParam<CommandCase> {};

// Faults of the command line end the run before the log file exists.
TEST_P(FexmoCommandLineFaultTest, EndsBeforeTheLogExists) {
    TempDir dir;
    const ProgramResult run = RunFexmo(dir, GetParam().args);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_FALSE(std::filesystem::exists(dir / "Fexmo.log"));
}

// Help wins as soon as it is reached, even before a later unknown option. An unknown option met
// before the action is refused. "-c" names its missing output "out file", unlike the other
// actions. Geometry options alone are not an action.
INSTANTIATE_TEST_SUITE_P(
    Faults, FexmoCommandLineFaultTest,
    ::testing::Values(
        CommandCase{{}, kUsage, 1}, CommandCase{{"-h"}, kUsage, 0},
        CommandCase{{"-s", "-g", "-h", "-x"}, kUsage, 0}, CommandCase{{"-C", "list", "out"}, kInvalid, 1},
        CommandCase{{"-S"}, kInvalid, 1}, CommandCase{{"list.txt"}, kInvalid, 1},
        CommandCase{{"-s", "-x", "-c"}, kInvalid, 1}, CommandCase{{"-c"}, kInputMissing, 1},
        CommandCase{{"-c", "list"}, "\nError, out file is missing.", 1},
        CommandCase{{"-t"}, kInputMissing, 1}, CommandCase{{"-w"}, kInputMissing, 1},
        CommandCase{{"-w", "a"}, kOutputMissing, 1},
        CommandCase{{"-w", "a", "b"}, "\nError, Flash Start address is missing, Program exit.", 1},
        CommandCase{{"-r", "a"}, kOutputMissing, 1}, CommandCase{{"-m"}, kInputMissing, 1},
        CommandCase{{"-m", "a"}, kOutputMissing, 1}, CommandCase{{"-k", "a"}, kOutputMissing, 1},
        CommandCase{{"-y", "a"}, kOutputMissing, 1}, CommandCase{{"-i"}, kInputMissing, 1},
        CommandCase{{"-l"}, "\nError, no action option given. please type -h option for help.", 1},
        CommandCase{
            {"-s", "-l", "-g"}, "\nError, no action option given. please type -h option for help.", 1}));

struct GeometryCase {
    std::vector<std::string> args;
    // The record length is printed as hex digits without leading zeros.
    std::string recordLength; // as printed
};

void PrintTo(const GeometryCase &c, std::ostream *os) {
    for (const std::string &arg : c.args) {
        *os << arg << ' ';
    }
}

class FexmoGeometryOptionTest : public ::testing::TestWithParam<GeometryCase> {};

// The last geometry option before the action wins; anything behind the
// action's arguments is not read.
TEST_P(FexmoGeometryOptionTest, LastOptionBeforeTheActionWins) {
    TempDir dir;
    // An empty list yields only a header: the NUCLEUS signature followed by two zero counts.
    dir.WriteFile("list", "");
    const ProgramResult run = RunFexmo(dir, GetParam().args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\ngdwRecordLengh = 0x" + GetParam().recordLength + "\n");
    // "B100FF\n" followed by 8 zero bytes is the header with both counts 0, whatever the geometry.
    EXPECT_EQ(Read(dir / "out"), std::string("B100FF\n") + std::string(8, '\0'));
}

// Options after the action's arguments, even a geometry or an unknown one, are ignored.
INSTANTIATE_TEST_SUITE_P(Options, FexmoGeometryOptionTest,
                         ::testing::Values(GeometryCase{{"-c", "list", "out"}, "4000"},
                                           GeometryCase{{"-l", "-c", "list", "out"}, "20000"},
                                           GeometryCase{{"-c", "list", "out", "-l"}, "4000"},
                                           GeometryCase{{"-s", "-g", "-c", "list", "out"}, "40000"},
                                           GeometryCase{{"-g", "-s", "-c", "list", "out", "-x"}, "4000"}));

TEST(FexmoCommandLineTest, GiantGeometryHoldsForTheRecordDump) {
    TempDir dir;
    dir.WriteFile("in", std::string("B200FF\n") + std::string(8, '\0'));
    // The last geometry option wins, so NUCLEUS FFS gets the giant length 0x42000.
    const ProgramResult run = RunFexmo(dir, {"-s", "-g", "-r", "in", "out"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nDumping the record headers from in to out\ngdwRecordLengh = 0x42000\n"
                       "\nNUCLEUS record number = 0x0\nWinMobile record number = 0x0\n");
    EXPECT_EQ(Read(dir / "Fexmo.log"), "File type is NUCLEUS FFS bin file.\n\ngdwRecordLengh = 0x42000\n");
}

TEST(FexmoCommandLineTest, RecordLengthOfEachKindIsReported) {
    TempDir dir;
    dir.WriteFile("ffs", std::string("B200FF\n") + std::string(8, '\0'));
    dir.WriteFile("wince", std::string("B000FF\n") + std::string(8, '\0'));
    // A carriage return in place of the final newline makes the signature match no kind.
    dir.WriteFile("other", std::string("B100FF\r") + std::string(8, '\0'));
    EXPECT_EQ(RunFexmo(dir, {"-l", "-i", "ffs"}).out,
              "\nDumping the record info ffs\ngdwRecordLengh = 0x21000\n"
              "\nNUCLEUS bin record = 0x0\nWinMobile bin record = 0x0\n"
              "\nDump record header:\nAddr: 0x0\nLen: 0x0\nProp: 0x0");
    // "-i" reports the length of a WinMobile file, then refuses its signature.
    EXPECT_EQ(RunFexmo(dir, {"-g", "-i", "wince"}).out,
              "\nDumping the record info wince\ngdwRecordLengh = 0x40200\nError, Invalid signature.");
    EXPECT_EQ(Read(dir / "Fexmo.log"), "File type is WinMobile bin file.\n\ngdwRecordLengh = 0x40200\n");
    // The invalid-format text is printed on out without a leading newline, so it runs straight
    // into the previous line.
    EXPECT_EQ(RunFexmo(dir, {"-i", "other"}).out,
              "\nDumping the record info other"
              "Error, getRecordLength detects invalid file format.\n\ngdwRecordLengh = 0x0\nError, Invalid "
              "signature.");
    // The log now holds only this run's text, so each run starts it anew; the unknown kind adds no
    // type line.
    EXPECT_EQ(Read(dir / "Fexmo.log"), "\ngdwRecordLengh = 0x0\n");
}

TEST(FexmoCommandLineTest, LogThatCannotBeOpenedEndsTheRun) {
    TempDir dir;
    // A directory at the log's name makes the log unopenable, so the run ends with status 1 and
    // creates no output.
    std::filesystem::create_directory(dir / "Fexmo.log");
    dir.WriteFile("list", "");
    const ProgramResult run = RunFexmo(dir, {"-c", "list", "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "\nError, failed to open log file Fexmo.log\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

// The log must not replace a file the action reads.
TEST(FexmoCommandLineTest, LogNamingAnInputCountsAsUnopenable) {
    TempDir dir;
    const std::string image(0x100, 'i');
    dir.WriteFile("Fexmo.log", image);
    // The list names the log's own path as an image, so opening the log would overwrite the input.
    dir.WriteFile("list", "Fexmo.log 0\n");
    ProgramResult run = RunFexmo(dir, {"-c", "list", "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError, failed to open log file Fexmo.log\n");
    EXPECT_EQ(Read(dir / "Fexmo.log"), image);

    run = RunFexmo(dir, {"-t", "Fexmo.log"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Read(dir / "Fexmo.log"), image);

    std::filesystem::create_symlink(dir / "Fexmo.log", dir / "linked");
    // The log reached through a link named as the "-w" target is refused the same way, and the
    // file is left unchanged.
    run = RunFexmo(dir, {"-w", "x", "linked", "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Read(dir / "Fexmo.log"), image);
}

// The log is Fexmo's own: a link at its name is replaced, not written
// through, and a FIFO is refused rather than waited on.
TEST(FexmoCommandLineTest, LogNameHeldByALinkOrAFifo) {
    TempDir outside;
    const auto target = outside.WriteFile("target", "keep");
    const std::string log = "\ngdwRecordLengh = 0x0\n";
    // The first link points at an existing file and the second at a name that does not exist; in
    // both cases only the link itself is replaced.
    for (const auto &pointee : {target, outside / "new.log"}) {
        TempDir dir;
        std::filesystem::create_symlink(pointee, dir / "Fexmo.log");
        dir.WriteFile("other", "no flash image file");
        const ProgramResult run = RunFexmo(dir, {"-i", "other"});
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(std::filesystem::is_symlink(dir / "Fexmo.log"));
        EXPECT_EQ(Read(dir / "Fexmo.log"), log) << pointee;
        EXPECT_EQ(Read(target), "keep");
        EXPECT_FALSE(std::filesystem::exists(outside / "new.log"));
    }
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "Fexmo.log").c_str(), 0600), 0);
    dir.WriteFile("list", "");
    // The time limit catches a run that blocks while opening the FIFO.
    const ProgramResult run = RunFexmo(dir, {"-c", "list", "out"}, {.limit = std::chrono::seconds(10)});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "\nError, failed to open log file Fexmo.log\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(FexmoCommandLineTest, AndroidKernelOnlyAnnounces) {
    TempDir dir;
    // "-k" only prints its announcement; it creates no output, and the trailing "-x" is ignored.
    const ProgramResult run = RunFexmo(dir, {"-k", "boot.img", "boot.bin", "-x"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Anroid Kernel file boot.img to boot.bin\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "boot.bin"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Fexmo.log"));
}

// Names reach the file system and the texts byte for byte, whatever the
// locale makes of them.
TEST(FexmoCommandLineTest, NonAsciiNamesOpenAndPrintAsGiven) {
    TempDir dir;
    const std::string latin1 = "d\xE9j\xE0.img";
    const std::string utf8 = "\xC3\xA9t\xC3\xA9.img";
    // In both locales the Latin-1 name and the UTF-8 name must print exactly as given, which rests
    // on Widen and Narrow escaping undecodable bytes.
    for (const char *locale : {"C", "C.UTF-8"}) {
        const ProgramResult run = RunFexmo(dir, {"-k", latin1, utf8}, {.env = {{"LC_ALL", locale}}});
        EXPECT_EQ(run.out, "Anroid Kernel file " + latin1 + " to " + utf8 + "\n") << locale;
    }
}

} // namespace
} // namespace vrdn::fexmo::testing
