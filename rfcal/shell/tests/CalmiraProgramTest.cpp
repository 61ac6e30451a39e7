/*
 * Starts the built calmira program as a child process without display variables and collects its
 * stdout and stderr in one log file. Each test then checks the exit status, the log text and the
 * files left on disk. The cases cover a conversion, command-line spellings that still convert, and
 * refusals for bad input, an unwritable output or an output that is the input. They also cover
 * lines that fall through to the editor, which exits with 2 when there is no display.
 */
#include "vrdn/platform/process.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs the built program with no display in its environment.
namespace {

namespace fs = std::filesystem;
using vrdn::testing::ScopedEnv;
using vrdn::testing::TempDir;

// A run longer than 20 seconds counts as timed out and fails the test.
constexpr std::chrono::milliseconds kLimit{20000};

struct ProgramRun {
    int exitStatus;
    std::string output; // stdout and stderr
};

ProgramRun RunCalmira(const TempDir &dir, const std::vector<std::string> &arguments) {
    // All three are removed so the child inherits neither an X11 nor a Wayland display, nor a
    // chosen Qt platform; a batch run must still succeed.
    ScopedEnv noX("DISPLAY", std::nullopt);
    ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv noPlatform("QT_QPA_PLATFORM", std::nullopt);
    // argv[0] is the program name, so the arguments given start at argv[1].
    std::vector<std::string> argv{"calmira"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const fs::path log = dir / "calmira.log";
    // Both stdout and stderr go to the log, which is read back once the child ends.
    const auto result = vrdn::platform::RunProgram(CALMIRA_PROGRAM, argv, kLimit, log.string());
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    return ProgramRun{result.exitStatus, TempDir::ReadFile(log)};
}

// A big-endian version 3 file whose neighbouring bytes differ.
std::string Version3File() {
    std::string bytes(1064, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + 1);
    }
    return bytes;
}

TEST(CalmiraProgram, ConvertsAVersion3FileWithoutADisplay) {
    TempDir dir;
    const fs::path in = dir.WriteFile("in.bin", Version3File());
    const fs::path out = dir / "out.bin";
    const ProgramRun run = RunCalmira(dir, {in.string(), "c3t5", out.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string converted = TempDir::ReadFile(out);
    ASSERT_EQ(converted.size(), 1100u);
    EXPECT_EQ(converted[0], 5); // CalibFileVerMaj
    EXPECT_EQ(converted[1], 0);
    EXPECT_EQ(static_cast<unsigned char>(converted[14]), 0x04); // size, most significant byte first
    EXPECT_EQ(static_cast<unsigned char>(converted[15]), 0x4C);
    EXPECT_EQ(TempDir::ReadFile(in), Version3File());
}

TEST(CalmiraProgram, CommandLineVariantsThatConvert) {
    TempDir dir;
    const std::string in = dir.WriteFile("in.bin", Version3File()).string();
    // These lines test four spellings. The first puts the word in upper case. The second adds
    // blank and empty arguments, which joining and splitting reduce and then drop. The third puts
    // '=' before the input and ']' after the output. The fourth gives an output with no extension.
    const std::vector<std::vector<std::string>> lines{
        {in, "C3T5", (dir / "upper.bin").string()},
        {" ", in, "", "c3T5", "  ", (dir / "blanks.bin").string(), " "},
        {"=" + in, "c3t5", (dir / "bracket.bin").string() + "]"},
        {in, "c3t5", (dir / "noextension").string()},
    };
    for (const auto &line : lines) {
        const ProgramRun run = RunCalmira(dir, line);
        EXPECT_EQ(run.exitStatus, 0) << line.back() << ": " << run.output;
    }
    for (const char *name : {"upper.bin", "blanks.bin", "bracket.bin", "noextension"}) {
        EXPECT_EQ(TempDir::ReadFile(dir / name).size(), 1100u) << name;
    }
    // The output name is used as given, and no .bin is added.
    EXPECT_FALSE(fs::exists(dir / "noextension.bin"));
}

TEST(CalmiraProgram, NonVersion3InputWritesNothingAndFails) {
    TempDir dir;
    const fs::path in = dir.WriteFile("v5.bin", std::string(1100, '\x01'));
    const fs::path out = dir / "out.bin";
    const ProgramRun run = RunCalmira(dir, {in.string(), "c3t5", out.string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find("Conversion only RF version 3 -> RF version 5!"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(out));
}

TEST(CalmiraProgram, UnwritableOutputFails) {
    TempDir dir;
    const fs::path in = dir.WriteFile("in.bin", Version3File());
    const ProgramRun run = RunCalmira(dir, {in.string(), "c3t5", (dir / "no/such/folder/out.bin").string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find("Could not open bin file."), std::string::npos) << run.output;
}

TEST(CalmiraProgram, OutputThatIsTheInputIsRefusedAndTheInputKept) {
    TempDir dir;
    const fs::path in = dir.WriteFile("v3.bin", Version3File());
    // The same file reached through a symlink, a hard link or a path with "." is refused like the
    // plain path, so the check compares the file, not the text of the path. The whole log must be
    // just the one error line.
    fs::create_symlink(in, dir / "alias.bin");
    fs::create_hard_link(in, dir / "hard.bin");
    const std::vector<std::pair<std::string, std::string>> outputs{
        {in.string(), "Error: the output file '" + in.string() + "' is the input file\n"},
        {(dir / "alias.bin").string(),
         "Error: the output file '" + (dir / "alias.bin").string() + "' is the input file\n"},
        {(dir / "hard.bin").string(),
         "Error: the output file '" + (dir / "hard.bin").string() + "' is the input file\n"},
        {(dir.Path() / "." / "v3.bin").string(),
         "Error: the output file '" + (dir.Path() / "." / "v3.bin").string() + "' is the input file\n"},
    };
    for (const auto &[output, message] : outputs) {
        const ProgramRun run = RunCalmira(dir, {in.string(), "c3t5", output});
        EXPECT_EQ(run.exitStatus, 1) << output;
        EXPECT_EQ(run.output, message);
        EXPECT_EQ(TempDir::ReadFile(in), Version3File()) << output;
    }
}

// Any other line opens the editor, which says it needs a display when
// there is none, and converts nothing.
TEST(CalmiraProgram, OtherCommandLinesOpenTheEditorWhichNeedsADisplay) {
    // A two-word line, a missing input, a folder as input, a wrong word and no arguments all miss
    // the batch path and end with status 2. No output appears, not even a file named after the
    // word.
    TempDir dir;
    const std::string in = dir.WriteFile("in.bin", Version3File()).string();
    const std::vector<std::vector<std::string>> lines{
        {in, "c3t5"},
        {(dir / "missing.bin").string(), "c3t5", (dir / "out1.bin").string()},
        {dir.Path().string(), "c3t5", (dir / "out2.bin").string()},
        {in, "c3t6", (dir / "out3.bin").string()},
        {},
    };
    for (const auto &line : lines) {
        const ProgramRun run = RunCalmira(dir, line);
        EXPECT_EQ(run.exitStatus, 2) << run.output;
        EXPECT_NE(run.output.find("no display for the editor"), std::string::npos) << run.output;
    }
    for (const char *name : {"c3t5", "out1.bin", "out2.bin", "out3.bin"}) {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

} // namespace
