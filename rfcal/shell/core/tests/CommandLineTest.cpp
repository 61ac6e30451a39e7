/*
 * Tests the batch side of the command line, each case writing its files in a TempDir. It covers
 * splitting one joined line into input, word and output, and joining arguments. It also covers the
 * file existence check, deciding whether a line is a batch request, and running a conversion onto
 * disk.
 */
#include "rfcal/CommandLine.h"
#include "rfcal/BatchRun.h"

#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rfcal {
namespace {

using vrdn::testing::TempDir;

struct SplitCase {
    const char *text;
    const char *input;
    const char *word;
    const char *output;
};

class CalmiraCommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CalmiraCommandLineSplit, ThreePiecesCleaned) {
    const SplitCase &c = GetParam();
    const BatchRequest request = SplitCommandLine(c.text);
    EXPECT_EQ(request.input, c.input);
    EXPECT_EQ(request.word, c.word);
    EXPECT_EQ(request.output, c.output);
}

// The first word is the input, the last is the output, and anything between them is the word.
// Blanks, a trailing newline, a leading '=' and a trailing ']' are dropped, but quotes are kept.
// Two words leave the word empty, one word becomes the output, and "a b" yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalmiraCommandLineSplit,
    ::testing::Values(SplitCase{"in.bin c3t5 out.bin", "in.bin", "c3t5", "out.bin"},
                      SplitCase{"  in.bin   C3T5    out.bin  ", "in.bin", "C3T5", "out.bin"},
                      SplitCase{"=in.bin c3t5 out.bin]", "in.bin", "c3t5", "out.bin"},
                      SplitCase{"in.bin c3t5 out.bin\n", "in.bin", "c3t5", "out.bin"},
                      SplitCase{"in.bin c3t5 ==out.bin]]\n", "in.bin", "c3t5", "out.bin"},
                      SplitCase{"in.bin c3t5", "in.bin", "", "c3t5"}, SplitCase{"in.bin", "", "", "in.bin"},
                      SplitCase{"a b", "", "", ""}, SplitCase{"", "", "", ""},
                      SplitCase{"my in.bin c3t5 out.bin", "my", "in.bin c3t5", "out.bin"},
                      SplitCase{"\"in.bin\" c3t5 out", "\"in.bin\"", "c3t5", "out"}));

TEST(CalmiraCommandLine, JoinsArgumentsWithSingleBlanks) {
    char a[] = "in.bin";
    char b[] = "c3t5";
    char c[] = "out.bin";
    char *const arguments[] = {a, b, c};
    EXPECT_EQ(JoinArguments(arguments), "in.bin c3t5 out.bin");
    EXPECT_EQ(JoinArguments({}), "");
}

TEST(CalmiraCommandLine, FileExistsOnlyForReadableRegularFiles) {
    TempDir dir;
    const auto file = dir.WriteFile("in.bin", "x");
    const auto fifo = dir / "fifo";
    // A FIFO is made to show that only regular files count, not any path that exists.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(FileExists(file.string()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists((dir / "missing").string()));
    EXPECT_FALSE(FileExists(dir.Path().string()));
    EXPECT_FALSE(FileExists(fifo.string()));
}

TEST(CalmiraCommandLine, BatchNeedsAnExistingInputAndTheWordInAnyCase) {
    TempDir dir;
    const std::string in = dir.WriteFile("in.bin", "x").string();
    // The word matches in any case, but only as the middle piece and only with an input that is an
    // existing regular file.
    EXPECT_TRUE(IsBatchRequest({in, "c3t5", "out"}));
    EXPECT_TRUE(IsBatchRequest({in, "C3t5", "out"}));
    EXPECT_FALSE(IsBatchRequest({in, "c3t6", "out"}));
    EXPECT_FALSE(IsBatchRequest({in, "", "c3t5"}));
    EXPECT_FALSE(IsBatchRequest({(dir / "missing").string(), "c3t5", "out"}));
    EXPECT_FALSE(IsBatchRequest({dir.Path().string(), "c3t5", "out"}));
}

std::string Version3File() {
    // Same bytes as PatternBytes with seed 1; at 1064 bytes the converter takes this as version 3.
    std::string bytes(1064, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + 1);
    }
    return bytes;
}

TEST(CalmiraBatchRun, Version3InputGivesAVersion5File) {
    TempDir dir;
    const auto in = dir.WriteFile("in.bin", Version3File());
    const BatchOutcome outcome = RunBatchRequest({in.string(), "c3t5", (dir / "out").string()});
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string out = TempDir::ReadFile(dir / "out");
    // The output is 1100 bytes with 5 as the first byte. Bytes 14 and 15 hold 0x044C, which is
    // 1100, most significant byte first.
    ASSERT_EQ(out.size(), 1100u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(static_cast<unsigned char>(out[14]), 0x04);
    EXPECT_EQ(static_cast<unsigned char>(out[15]), 0x4C);
    EXPECT_EQ(TempDir::ReadFile(in), Version3File());
}

TEST(CalmiraBatchRun, OtherInputsWriteNothingAndFail) {
    TempDir dir;
    // 1100 bytes of 5 are not accepted as input, and the refusal leaves no output file behind.
    const auto in = dir.WriteFile("in.bin", std::string(1100, '\x05'));
    const BatchOutcome outcome = RunBatchRequest({in.string(), "c3t5", (dir / "out.bin").string()});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.message, "Conversion only RF version 3 -> RF version 5!\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));

    const BatchOutcome unreadable =
        RunBatchRequest({(dir / "gone.bin").string(), "c3t5", (dir / "o").string()});
    EXPECT_EQ(unreadable.exitStatus, 1);
    EXPECT_EQ(unreadable.message, "File cannot be opened!");

    const auto v3 = dir.WriteFile("v3.bin", Version3File());
    const BatchOutcome unwritable = RunBatchRequest({v3.string(), "c3t5", (dir / "no/such/out").string()});
    EXPECT_EQ(unwritable.exitStatus, 1);
    EXPECT_EQ(unwritable.message, "Could not open bin file.");
}

} // namespace
} // namespace rfcal
