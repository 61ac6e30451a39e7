/*
 * Tests FindFiles on temporary folder trees. With recursion it keeps only the first match in each
 * folder in name order. A "/" match lists every file of an extension, folder links are not
 * followed, and missing or empty roots find nothing. The Find helper strips the root from each
 * result, so expectations are paths relative to the temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tarrowin/FileSearch.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin {
namespace {

using vrdn::testing::TempDir;

std::vector<std::string> Find(const TempDir &dir, const std::string &match, const std::string &extension,
                              bool recurse) {
    std::vector<std::string> found;
    FindFiles(found, dir.Path().string(), match, extension, recurse);
    const std::string root = dir.Path().string();
    for (std::string &path : found) {
        // Cutting exactly the root's length leaves the leading separator, giving paths like
        // "/a/boot.img".
        path = path.substr(root.size());
    }
    return found;
}

TEST(FileSearch, FirstMatchPerFolderInNameOrder) {
    TempDir dir;
    dir.WriteFile("b/boot.img", "x");
    dir.WriteFile("B/C/boot.img", "x");
    dir.WriteFile("a/zz/boot.img", "x");
    dir.WriteFile("a/boot.img", "x");
    // boot.img.bak is also found under "*", so the match is not anchored at the end of the name.
    dir.WriteFile("d/boot.img.bak", "x");
    // a: its file comes before its folder zz in name order, and ends the folder.
    EXPECT_EQ(Find(dir, "/boot.img", "*", true),
              (std::vector<std::string>{"/a/boot.img", "/b/boot.img", "/B/C/boot.img", "/d/boot.img.bak"}));
}

TEST(FileSearch, SlashMatchListsEveryFileOfTheExtension) {
    TempDir dir;
    dir.WriteFile("profile/b.xml", "x");
    dir.WriteFile("profile/A.XML", "x");
    dir.WriteFile("profile/c.txt", "x");
    dir.WriteFile("profile/sub/d.xml", "x");
    std::vector<std::string> found;
    // Without recursion, sub/d.xml is left out. "xml" matches A.XML, so the extension compare
    // ignores case, and A.XML sorts before b.xml.
    FindFiles(found, (dir / "profile").string(), "/", "xml", false);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::filesystem::path(found[0]).filename(), "A.XML");
    EXPECT_EQ(std::filesystem::path(found[1]).filename(), "b.xml");
}

TEST(FileSearch, FolderLinksAreNotFollowed) {
    TempDir dir;
    TempDir elsewhere;
    elsewhere.WriteFile("X/boot.img", "x");
    std::filesystem::create_symlink(elsewhere.Path(), dir / "link");
    dir.WriteFile("real/boot.img", "x");
    EXPECT_EQ(Find(dir, "/boot.img", "*", true), (std::vector<std::string>{"/real/boot.img"}));
}

TEST(FileSearch, AMissingRootFindsNothing) {
    std::vector<std::string> found;
    FindFiles(found, "/no/such/folder", "/", "*", true);
    // An empty root finds nothing as well, and found stays empty after both calls.
    FindFiles(found, "", "/", "*", true);
    EXPECT_TRUE(found.empty());
}

} // namespace
} // namespace tarrowin
