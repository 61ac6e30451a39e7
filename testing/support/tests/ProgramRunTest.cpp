/*
 * Tests RunProgram against a helper program. It covers separate stdout and stderr, stdin fed from
 * a string of any size, exit codes and signals, environment overrides, the working folder, the
 * time and file-size limits, a missing program, and descriptors beyond the standard three.
 */
#include <csignal>
#include <gtest/gtest.h>
#include <string>

#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

using vrdn::testing::ChildProgramPath;
using vrdn::testing::ProgramResult;
using vrdn::testing::RunOptions;
using vrdn::testing::RunProgram;

namespace {

ProgramResult RunChild(const std::vector<std::string> &args, const RunOptions &options = {}) {
    return RunProgram(ChildProgramPath(), args, options);
}

TEST(RunProgram, KeepsStdoutAndStderrApart) {
    ProgramResult r = RunChild({"print", "to stdout\n", "to stderr\n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "to stdout\n");
    EXPECT_EQ(r.err, "to stderr\n");
}

TEST(RunProgram, FeedsStdinFromTheString) {
    std::string big(300000, 'x'); // more than a pipe holds
    big += "end";
    struct Case {
        std::string input;
    } const cases[] = {{""}, {"one line\n"}, {std::string("with\0nul", 8)}, {big}};
    for (const Case &c : cases) {
        ProgramResult r = RunChild({"cat"}, {.input = c.input});
        EXPECT_EQ(r.status, 0);
        // Compared with == rather than EXPECT_EQ so a failure prints only the size, not hundreds
        // of kilobytes.
        EXPECT_TRUE(r.out == c.input) << c.input.size();
    }
    EXPECT_EQ(RunChild({"stdin"}).status, 0); // no input: at its end at once
}

TEST(RunProgram, ExitStatusAndSignal) {
    struct Case {
        std::vector<std::string> args;
        int status;
        int signal;
    } const cases[] = {
        {{"exit", "0"}, 0, 0},          {{"exit", "3"}, 3, 0},         {{"exit", "255"}, 255, 0},
        {{"raise", "15"}, -1, SIGTERM}, {{"raise", "6"}, -1, SIGABRT},
    };
    // A run ended by a signal reports status -1 and the signal number; an exit reports signal 0,
    // with 255 the largest status.
    for (const Case &c : cases) {
        ProgramResult r = RunChild(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_EQ(r.signal, c.signal) << c.args[1];
        EXPECT_FALSE(r.timedOut);
    }
}

TEST(RunProgram, EnvironmentAddsAndReplaces) {
    vrdn::testing::ScopedEnv inherited("VRDN_RUN_INHERITED", "kept");
    vrdn::testing::ScopedEnv replaced("VRDN_RUN_REPLACED", "old");
    // The added value holds '=' to show a value is passed on whole.
    const RunOptions options{.env = {{"VRDN_RUN_REPLACED", "new"}, {"VRDN_RUN_ADDED", "a=b"}}};
    struct Case {
        const char *name;
        const char *expected;
    } const cases[] = {
        {"VRDN_RUN_INHERITED", "kept\n"},
        {"VRDN_RUN_REPLACED", "new\n"},
        {"VRDN_RUN_ADDED", "a=b\n"},
        {"VRDN_RUN_REPLACED_NOT", "unset\n"},
    };
    // VRDN_RUN_REPLACED_NOT shares a prefix with an override and must stay unset.
    for (const Case &c : cases)
        EXPECT_EQ(RunChild({"env", c.name}, options).out, c.expected) << c.name;
}

TEST(RunProgram, WorkingFolder) {
    vrdn::testing::TempDir dir;
    ProgramResult r = RunChild({"pwd"}, {.folder = dir.Path()});
    // canonical is used because the child's working folder is reported resolved, while TMPDIR may
    // hold links.
    EXPECT_EQ(r.out, std::filesystem::canonical(dir.Path()).string() + "\n");
    // A folder that chdir cannot enter ends the child with 127 before exec.
    EXPECT_EQ(RunChild({"pwd"}, {.folder = dir / "missing"}).status, 127);
}

TEST(RunProgram, KilledAtTheTimeLimit) {
    ProgramResult r = RunChild({"sleep", "600000"}, {.limit = std::chrono::milliseconds(200)});
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.signal, SIGKILL);
    // Well below what the sleep asked for, so the kill ended the run.
    EXPECT_LT(r.seconds, 30.0);
}

TEST(RunProgram, FileSizeLimitMakesWritesFail) {
    vrdn::testing::TempDir dir;
    // Ten bytes through stdio into a file limited to four: the write fails
    // and the program goes on rather than being killed.
    ProgramResult r = RunProgram("/bin/sh", {"-c", "printf 0123456789 > out; echo $?"},
                                 {.fileSizeLimit = 4, .folder = dir.Path()});
    EXPECT_EQ(r.signal, 0);
    // With SIGXFSZ ignored the shell's printf fails, so echo $? prints a non-zero status; the file
    // keeps the four bytes that fit.
    EXPECT_NE(r.out, "0\n");
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir / "out").size(), 4u);
}

TEST(RunProgram, MissingProgramCannotStart) {
    ProgramResult r = RunProgram("/nonexistent/program", {});
    // execve fails in the child, which exits with 127.
    EXPECT_EQ(r.status, 127);
    EXPECT_FALSE(r.timedOut);
}

TEST(RunProgram, ChildGetsOnlyTheStandardDescriptors) {
    ProgramResult r = RunChild({"fds"});
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
