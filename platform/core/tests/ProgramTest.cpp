/*
 * Tests the functions that find the running program, its folder and its ini file. The ini rule
 * depends on the running program's own name, so it is checked by running copies of a child program
 * under chosen names. Each copy is asked for "ini-path" and the test reads back what it prints.
 * Each child gets a 30-second limit and must start and exit with status 0.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "vrdn/platform/process.h"
#include "vrdn/platform/program.h"
#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

using namespace vrdn::platform;
using vrdn::testing::ScopedEnv;
using vrdn::testing::TempDir;

namespace {

constexpr auto kLimit = std::chrono::seconds(30);

// Runs a child copy and returns what it printed, without the line end.
std::string RunAndRead(const std::filesystem::path &program, const std::vector<std::string> &args,
                       const TempDir &dir) {
    // argv[0] is the program path itself, followed by the given arguments.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto out = dir / "out.txt";
    RunResult r = RunProgram(program.string(), argv, kLimit, out.string());
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 0);
    std::string text = TempDir::ReadFile(out);
    // Only one trailing newline is removed, so an empty output stays empty.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(Program, PathAndFolder) {
    std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(std::filesystem::path(path).filename(), "vrdn_platform_core_tests");
    EXPECT_EQ(ProgramFolder(), std::filesystem::path(path).parent_path().string());
}

TEST(Program, IniPathOverride) {
    ScopedEnv env("VRDN_PROGRAM_INI", "/somewhere/test.ini");
    EXPECT_EQ(ProgramIniPath(), "/somewhere/test.ini");
}

TEST(Program, IniPathRule) {
    // Unsetting the override makes the name rule apply, since a set value wins, as IniPathOverride
    // shows.
    ScopedEnv env("VRDN_PROGRAM_INI", std::nullopt);
    TempDir dir;
    vrdn::testing::ChildProgramTree tree(dir.Path());
    struct Case {
        const char *program;
        const char *ini;
    } const cases[] = {
        {"tool.exe", "tool.ini"},   {"tool", "tool.ini"}, {"a.b.c", "a.b.ini"},
        {".hidden", ".hidden.ini"}, {"x.", "x.ini"},
    };
    // The last extension is replaced by ".ini", so "a.b.c" gives "a.b.ini". A leading dot is not
    // an extension (".hidden" keeps it) and a bare trailing dot is dropped ("x." gives "x.ini").
    // The ini is expected in the tree's bin folder.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        auto program = tree.AddChild(c.program);
        EXPECT_EQ(RunAndRead(program, {"ini-path"}, dir), (tree.Bin() / c.ini).string());
    }
}

TEST(Program, IniPathFailsForAPathOf1024Characters) {
    ScopedEnv env("VRDN_PROGRAM_INI", std::nullopt);
    TempDir dir;
    std::filesystem::path deep = dir.Path();
    // Components of 100 characters are added until the path reaches at least 1100 characters, and
    // the child must then print an empty ini path.
    while (deep.string().size() < 1100)
        deep /= std::string(100, 'd');
    vrdn::testing::ChildProgramTree tree(deep);
    auto program = tree.AddChild("tool");
    EXPECT_EQ(RunAndRead(program, {"ini-path"}, dir), "");
}

} // namespace
