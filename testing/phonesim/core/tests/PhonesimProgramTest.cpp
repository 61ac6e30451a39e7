// The phonesim program, as another process uses it.

#include <gtest/gtest.h>

#include <filesystem>

#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

namespace {

using namespace std::chrono_literals;

// What the program printed, both streams, in the order a user reads them.
vrdn::testing::ProgramResult RunPhonesim(const std::vector<std::string> &arguments) {
    return vrdn::testing::RunProgram(PHONESIM_PROGRAM, arguments, {.limit = 10s});
}

TEST(PhonesimProgramTest, PublishesAndRemovesItsPort) {
    vrdn::testing::TempDir dir;
    const auto result = RunPhonesim({"--com-dir", dir.Path().string(), "--port", "7", "--leave-after", "200"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.out.find("published COM7 /dev/pts/"));
    EXPECT_NE(std::string::npos, result.out.find("removed COM7\n"));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM7"));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM7.desc"));
}

TEST(PhonesimProgramTest, BadArgumentsGiveUsage) {
    vrdn::testing::TempDir dir;
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--port", "7"},
                                                      {"--com-dir", "x", "--port", "0"},
                                                      {"--com-dir", "x", "--port", "7", "--what", "1"},
                                                      {"--com-dir"}}) {
        const auto result = RunPhonesim(arguments);
        EXPECT_EQ(2, result.status);
        EXPECT_NE(std::string::npos, (result.out + result.err).find("usage: phonesim"));
    }
    EXPECT_EQ(1, RunPhonesim({"--com-dir", (dir / "none").string(), "--port", "3"}).status);
}

} // namespace
