/*
 * Checks the order in which environment variables choose the state folder and that the folder is
 * created private and can be ensured twice.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "vrdn/platform/state_dir.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

using vrdn::testing::ScopedEnv;

namespace {

TEST(StateDirTest, FolderByEnvironment) {
    struct Case {
        std::optional<std::string> state;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string folder;
    };
    // Each row gives VRDN_STATE_DIR, XDG_STATE_HOME, HOME and the expected folder; an empty
    // VRDN_STATE_DIR and a relative XDG_STATE_HOME both fall through to HOME.
    const Case cases[] = {
        {"/s", "/x", "/h", "/s"},
        {std::nullopt, "/x", "/h", "/x/vrdn"},
        {"", "relative", "/h", "/h/.local/state/vrdn"},
        {std::nullopt, std::nullopt, "/h", "/h/.local/state/vrdn"},
    };
    for (const auto &c : cases) {
        ScopedEnv state("VRDN_STATE_DIR", c.state);
        ScopedEnv xdg("XDG_STATE_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(c.folder, vrdn::platform::StateDirectory());
        EXPECT_EQ(c.folder + "/USBMapping", vrdn::platform::UsbMappingFilePath());
    }
}

TEST(StateDirTest, CreatedPrivate) {
    vrdn::testing::TempDir dir;
    // Two missing levels, so the loop has to create "a" before "b".
    ScopedEnv state("VRDN_STATE_DIR", (dir / "a/b").string());
    ASSERT_TRUE(vrdn::platform::EnsureStateDirectory());
    struct stat st {};
    ASSERT_EQ(0, stat((dir / "a/b").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // Holds for a folder that already exists, through EEXIST and the stat check.
    EXPECT_TRUE(vrdn::platform::EnsureStateDirectory());
}

} // namespace
