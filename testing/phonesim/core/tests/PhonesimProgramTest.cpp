// The phonesim program, as another process uses it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

namespace {

using namespace std::chrono_literals;

// What the program printed, both streams, in the order a user reads them.
vrdn::testing::ProgramResult RunPhonesim(const std::vector<std::string> &arguments) {
    // PHONESIM_PROGRAM is a preprocessor macro that holds the program's path. Each run ends after
    // ten seconds at most.
    return vrdn::testing::RunProgram(PHONESIM_PROGRAM, arguments, {.limit = 10s});
}

TEST(PhonesimProgramTest, PublishesAndRemovesItsPort) {
    vrdn::testing::TempDir dir;
    const auto result =
        RunPhonesim({"--com-dir", dir.Path().string(), "--port", "7", "--leave-after", "200"});
    EXPECT_EQ(0, result.status);
    // A find result of 0 means the output begins with this line. The pty number after /dev/pts/
    // varies, so only the prefix is checked.
    EXPECT_EQ(0u, result.out.find("published COM7 /dev/pts/"));
    EXPECT_NE(std::string::npos, result.out.find("removed COM7\n"));
    // After exit, neither the link nor its .desc file may remain.
    EXPECT_FALSE(std::filesystem::exists(dir / "COM7"));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM7.desc"));
}

TEST(PhonesimProgramTest, BadArgumentsGiveUsage) {
    vrdn::testing::TempDir dir;
    // The command lines have no --com-dir, port 0, an unknown option, and --com-dir with no value.
    // Each must end with status 2 and the usage on one of the two streams.
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--port", "7"},
                                                      {"--com-dir", "x", "--port", "0"},
                                                      {"--com-dir", "x", "--port", "7", "--what", "1"},
                                                      {"--com-dir"}}) {
        const auto result = RunPhonesim(arguments);
        EXPECT_EQ(2, result.status);
        EXPECT_NE(std::string::npos, (result.out + result.err).find("usage: phonesim"));
    }
    // This command line is well formed, but its COM folder does not exist. That is a run-time
    // failure with status 1, not a usage error.
    EXPECT_EQ(1, RunPhonesim({"--com-dir", (dir / "none").string(), "--port", "3"}).status);
}

// Asked for its usage, every phone program prints it once on stdout and ends
// with 0 before it publishes anything.
TEST(PhonesimProgramTest, EveryProgramPrintsItsUsageOnceForHelp) {
    // PHONE_PROGRAMS expands to a list of program paths. Requiring at least eight makes a
    // shortened list fail the test.
    const std::vector<std::string> programs = {PHONE_PROGRAMS};
    EXPECT_GE(programs.size(), 8u);
    for (const std::string &program : programs) {
        SCOPED_TRACE(program);
        const std::string name = std::filesystem::path(program).filename().string();
        for (const char *flag : {"--help", "-h"}) {
            const auto result = vrdn::testing::RunProgram(program, {flag}, {.limit = 10s});
            EXPECT_EQ(0, result.status);
            EXPECT_EQ("", result.err);
            // The usage must open the output and name the program by its file name.
            EXPECT_EQ(0u, result.out.find("usage: " + name + " --com-dir DIR ")) << result.out;
            // The first and last "usage:" are at the same position, so the text appears exactly
            // once; the previous check already rules out zero.
            EXPECT_EQ(result.out.find("usage:"), result.out.rfind("usage:")) << result.out;
        }
        // A command line it does not take: the usage once on stderr, and 2.
        for (const std::vector<std::string> &wrong :
             {std::vector<std::string>{"--what"}, std::vector<std::string>{"--com-dir", "x"}}) {
            // The second command line gives --com-dir with a value but no port.
            const auto result = vrdn::testing::RunProgram(program, wrong, {.limit = 10s});
            EXPECT_EQ(2, result.status);
            EXPECT_EQ("", result.out);
            EXPECT_EQ(0u, result.err.find("usage: " + name)) << result.err;
            EXPECT_EQ(result.err.find("usage:"), result.err.rfind("usage:")) << result.err;
        }
    }
    // The uploader is picked out of the list by its name. The ASSERT stops the test if it is
    // absent.
    const auto uploader = std::find_if(programs.begin(), programs.end(), [](const std::string &program) {
        return program.find("phonesim-uploader") != std::string::npos;
    });
    ASSERT_NE(uploader, programs.end());
    // Its one required option missing.
    vrdn::testing::TempDir dir;
    // The common options are all valid here, so status 2 can only come from the uploader's own
    // required option.
    const auto result = vrdn::testing::RunProgram(
        *uploader, {"--com-dir", dir.Path().string(), "--port", "5"}, {.limit = 10s});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(result.err.find("usage:"), result.err.rfind("usage:")) << result.err;
}

} // namespace
