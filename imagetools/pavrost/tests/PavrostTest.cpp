// Pavrost run as the user runs it: both outputs byte for byte, texts, status.
#include "flashimage/testing/Pattern.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

namespace vrdn::pavrost {
namespace {

using flashimage::testing::PatternBytes;
using vrdn::testing::ProgramResult;
using vrdn::testing::TempDir;

// Runs the built program with the temporary folder as its folder, so "delivery.bin", "one" and
// "two" resolve there.
ProgramResult RunPavrost(const TempDir &dir, const std::vector<std::string> &args) {
    return vrdn::testing::RunProgram(VRDN_PAVROST_PROGRAM, args, {.folder = dir.Path()});
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) {
        bytes.push_back(static_cast<char>(v));
    }
    return bytes;
}

// Four big-endian bytes, the form each count is read in; Count(0x10001) is 00 01 00 01.
std::string Count(std::uint32_t n) {
    return Bytes({int(n >> 24 & 0xFF), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)});
}

const std::string kUsage =
    "\n\nPavrost\nThis application will split an FW delivery bin file into the original two "
    "files.\nUsage:  Pavrost input_binfilename output1_bin output2_bin\n\n";
const std::string kShort = "Error: unexpected end of the input file\n";

// The line printed for each part once its count is read, with the count in lowercase hex without
// leading zeros.
std::string Report(const std::string &name, const char *count) {
    return "  '" + name + "' file size is 0x" + count + " \n";
}

struct SplitCase {
    std::string name;
    std::string input;
    std::string out;
    // Set when the output file must exist with exactly these bytes.
    std::optional<std::string> first; // nothing: not created
    std::optional<std::string> second;
    int status = 0;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

std::vector<SplitCase> Cases() {
    const std::string a = PatternBytes(4 * 3, 1);
    // 0x10001 words is one more than a 64Ki-word copy block, so the second part is copied in two
    // pieces.
    const std::string b = PatternBytes(4 * 0x10001, 2); // more than one copy block
    // In "Example", count 1 carries AABBCCDD into "one" and count 0 gives "two" only its count
    // word. In "EndsInsideTheFirstPart", 9 of 12 bytes remain, so 8 are copied and "two" is never
    // created. In "EndsBeforeTheSecondCount", two bytes where a count belongs leave "two" empty.
    return {
        {"Example", Bytes({0, 0, 0, 1, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0}),
         Report("one", "1") + Report("two", "0"), Bytes({0, 0, 0, 1, 0xAA, 0xBB, 0xCC, 0xDD}),
         Bytes({0, 0, 0, 0})},
        {"TrailingBytesGoNowhere", Count(3) + a + Count(0x10001) + b + "tail",
         Report("one", "3") + Report("two", "10001"), Count(3) + a, Count(0x10001) + b},
        {"CountWithTheTopBitSetCopiesNoWords", Count(0x80000001) + Count(1) + "wxyz",
         Report("one", "80000001") + Report("two", "1"), Count(0x80000001), Count(1) + "wxyz"},
        {"EndsInsideTheFirstPart", Count(3) + a.substr(0, 9), Report("one", "3") + kShort,
         Count(3) + a.substr(0, 8), std::nullopt, 4},
        {"EndsBeforeTheSecondCount", Count(1) + "abcd" + Bytes({0, 0}), Report("one", "1") + kShort,
         Count(1) + "abcd", "", 4},
        {"EndsInsideTheSecondPart", Count(1) + "abcd" + Count(2) + "efgh",
         Report("one", "1") + Report("two", "2") + kShort, Count(1) + "abcd", Count(2) + "efgh", 4},
        {"EmptyInput", "", kShort, "", std::nullopt, 4},
    };
}

class PavrostTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PavrostTest, SplitsTheDeliveryFile) {
    const SplitCase &c = GetParam();
    TempDir dir;
    dir.WriteFile("delivery.bin", c.input);
    const ProgramResult run = RunPavrost(dir, {"delivery.bin", "one", "two"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    // Each output is either compared byte for byte or must be absent.
    for (const auto &[name, bytes] : {std::pair{"one", c.first}, std::pair{"two", c.second}}) {
        if (bytes) {
            EXPECT_TRUE(TempDir::ReadFile(dir / name) == *bytes) << name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PavrostTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

TEST(PavrostCommandLineTest, NotExactlyThreeArguments) {
    TempDir dir;
    // Zero, two and four arguments all give the usage text.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, std::vector<std::string>{"in", "one"},
          std::vector<std::string>{"in", "one", "two", "x"}}) {
        const ProgramResult run = RunPavrost(dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, kUsage);
    }
    // No file may be created for a usage error.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A FIFO must not hang the open, nor a folder pass for an input.
TEST(PavrostFileTest, InputThatCannotBeOpened) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char *name : {"fifo", "folder"}) {
        const ProgramResult run = RunPavrost(dir, {name, "one", "two"});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.out, "Error: cannot open the input file\n");
    }
    // Removed so that the empty-folder check below finds only files the program might have made.
    std::filesystem::remove(dir / "fifo");
    std::filesystem::remove(dir / "folder");
    const ProgramResult run = RunPavrost(dir, {"missing", "one", "two"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "Error: cannot open the input file\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(PavrostFileTest, SecondOutputThatCannotBeCreated) {
    TempDir dir;
    dir.WriteFile("delivery.bin", Count(1) + "abcd" + Count(0));
    // A folder named "two" makes only the second creation fail, after "one" has been written in
    // full.
    std::filesystem::create_directory(dir / "two");
    const ProgramResult run = RunPavrost(dir, {"delivery.bin", "one", "two"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, Report("one", "1") + "Error: cannot open the output file 'two'\n");
    EXPECT_EQ(TempDir::ReadFile(dir / "one"), Count(1) + "abcd");
}

// Neither output may truncate the delivery file, and neither is created then.
TEST(PavrostFileTest, OutputThatIsTheInputIsRefused) {
    TempDir dir;
    const std::string input = Count(1) + "abcd" + Count(0);
    dir.WriteFile("delivery.bin", input);
    // The symlink names the delivery file differently; "one" must not be created even though it
    // comes before the refused output.
    std::filesystem::create_symlink(dir / "delivery.bin", dir / "alias");
    ProgramResult run = RunPavrost(dir, {"delivery.bin", "one", "alias"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "Error: the output file 'alias' is the input file\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "one"));
    // Naming the input itself as the first output is refused before any write, so the delivery
    // file keeps its bytes.
    run = RunPavrost(dir, {"delivery.bin", "delivery.bin", "two"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "Error: the output file 'delivery.bin' is the input file\n");
    EXPECT_EQ(TempDir::ReadFile(dir / "delivery.bin"), input);
}

TEST(PavrostFileTest, WriteErrorIsAFailure) {
    TempDir dir;
    dir.WriteFile("delivery.bin", Count(1) + "abcd" + Count(0));
    // /dev/full accepts the open but fails writes, so the first output fails and the second is
    // never created.
    const ProgramResult run = RunPavrost(dir, {"delivery.bin", "/dev/full", "two"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, Report("/dev/full", "1") + "Error: cannot write the output file '/dev/full'\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "two"));
}

} // namespace
} // namespace vrdn::pavrost
