// The phonesim program, as another process uses it.

#include <gtest/gtest.h>

#include <filesystem>

#include "vrdn/platform/process.h"
#include "vrdn/testing/TempDir.h"

namespace {

using namespace std::chrono_literals;

TEST(PhonesimProgramTest, PublishesAndRemovesItsPort) {
    vrdn::testing::TempDir dir;
    const auto output = (dir / "out.txt").string();
    const auto result = vrdn::platform::RunProgram(
        PHONESIM_PROGRAM,
        {PHONESIM_PROGRAM, "--com-dir", dir.Path().string(), "--port", "7", "--leave-after", "200"}, 10s,
        output);
    EXPECT_EQ(0, result.exitStatus);
    const std::string text = vrdn::testing::TempDir::ReadFile(output);
    EXPECT_EQ(0u, text.find("published COM7 /dev/pts/"));
    EXPECT_NE(std::string::npos, text.find("removed COM7\n"));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM7"));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM7.desc"));
}

TEST(PhonesimProgramTest, BadArgumentsGiveUsage) {
    vrdn::testing::TempDir dir;
    const auto output = (dir / "out.txt").string();
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--port", "7"},
                                                      {"--com-dir", "x", "--port", "0"},
                                                      {"--com-dir", "x", "--port", "7", "--what", "1"},
                                                      {"--com-dir"}}) {
        std::vector<std::string> argv{PHONESIM_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(2, vrdn::platform::RunProgram(PHONESIM_PROGRAM, argv, 10s, output).exitStatus);
        EXPECT_NE(std::string::npos, vrdn::testing::TempDir::ReadFile(output).find("usage: phonesim"));
    }
    EXPECT_EQ(1, vrdn::platform::RunProgram(
                     PHONESIM_PROGRAM,
                     {PHONESIM_PROGRAM, "--com-dir", (dir / "none").string(), "--port", "3"}, 10s, output)
                     .exitStatus);
}

} // namespace
