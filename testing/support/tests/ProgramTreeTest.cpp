/*
 * Tests ProgramTree. A copied program must run from bin with a library linked into lib. Programs
 * and libraries must land under their names with both copy and link placement.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/ProgramTree.h"
#include "vrdn/testing/TempDir.h"

using vrdn::testing::ProgramTree;
using vrdn::testing::TempDir;

namespace {

// A program copied into the tree runs from there with the libraries put
// beside it, and sees the tree as its own.
TEST(ProgramTree, CopiedProgramRunsWithTheTreesLibraries) {
    TempDir dir;
    ProgramTree tree(dir.Path());
    auto program = tree.AddProgram(vrdn::testing::ChildProgramPath(), "tool");
    auto library = tree.AddLibrary(vrdn::testing::PlatformLibraryPath());
    EXPECT_EQ(program, dir / "bin" / "tool");
    EXPECT_EQ(library, dir / "lib" / vrdn::testing::PlatformLibraryPath().filename());
    // The program is a real copy, while the default placement of a library is a link.
    EXPECT_FALSE(std::filesystem::is_symlink(program));
    EXPECT_TRUE(std::filesystem::is_symlink(library));

    auto r = vrdn::testing::RunProgram(program, {"ini-path"});
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind at position 0 tests that the output starts with the tree's bin folder.
    EXPECT_EQ(r.out.rfind((dir / "bin").string(), 0), 0u) << r.out;
}

TEST(ProgramTree, PlacesProgramsAndLibrariesUnderTheirNames) {
    TempDir dir;
    auto program = dir.WriteFile("src/prog", "#!/bin/sh\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    auto library = dir.WriteFile("src/libx.so", "one");
    ProgramTree tree(dir / "tree");
    EXPECT_EQ(tree.AddProgram(program), dir / "tree/bin/prog");
    struct stat st {};
    ASSERT_EQ(stat((dir / "tree/bin/prog").c_str(), &st), 0);
    // The copy keeps the source's executable mode.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    auto copy = tree.AddLibrary(library, ProgramTree::Placement::Copy);
    EXPECT_FALSE(std::filesystem::is_symlink(copy));
    dir.WriteFile("src/libx.so", "two");
    // A copy does not follow later changes to its source.
    EXPECT_EQ(TempDir::ReadFile(copy), "one");
    // Placing it again replaces the first placement.
    auto link = tree.AddLibrary(library);
    EXPECT_EQ(link, copy);
    // The default placement is a link, so it now shows the source's new content.
    EXPECT_EQ(TempDir::ReadFile(link), "two");
}

} // namespace
