// station-demo --make-sample reads the whole --scale text as a number, as
// --limit does; anything else is the usage error and makes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

namespace {

struct ScaleCase {
    std::string scale;
    int status;
};

TEST(StationDemoScale, TakesOnlyAWholeNumberInRange) {
    const ScaleCase cases[] = {
        {"2", 0},   {"0", 0},    {"2x", 2},
        {"-1", 2},  {"", 2},     {"0x2", 2},
        {"1.5", 2}, {"1025", 2}, {"99999999999999999999", 2},
    };
    for (const ScaleCase &c : cases) {
        vrdn::testing::TempDir root;
        const auto result = vrdn::testing::RunProgram(STATION_DEMO_PROGRAM,
                                                      {"--make-sample", root.Path().string(), "--scale",
                                                       c.scale, "--language", STATION_DEMO_LANGUAGE_FILE});
        EXPECT_EQ(result.status, c.status) << c.scale << "\n" << result.err;
        EXPECT_EQ(std::filesystem::exists(root.Path() / "program"), c.status == 0) << c.scale;
        if (c.status != 0) {
            EXPECT_EQ(result.err.rfind("usage: station-demo", 0), 0u) << c.scale << "\n" << result.err;
        }
    }
}

} // namespace
