// The COM namespace: names, link resolution and listing of a COM folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "vrdn/platform/com_namespace.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::ComNamespace;

namespace {

// A pty whose slave stands in for a tty; closed with the test.
class Pty {
public:
    // Opens the master without taking it as the controlling terminal, then grants and unlocks the
    // slave so that the path ptsname gives can be opened by the code under test.
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        path_ = ptsname(master_);
    }
    // Only the master is held open here; the tests link to the slave path and let the code under
    // test open it.
    ~Pty() { close(master_); }
    const std::string &Path() const { return path_; }

private:
    int master_;
    std::string path_;
};

TEST(ComNamespaceTest, ParsesNames) {
    struct Case {
        const char *name;
        int number;
    };
    // A valid name is COM in any letter case, then 1 to 255 written without a leading zero and
    // nothing after; 0 means rejected, so COM256 fails the range, COM05 the leading zero and
    // /dev/COM1 the prefix.
    const Case cases[] = {{"COM1", 1},  {"com255", 255}, {"CoM7", 7},     {"COM0", 0},  {"COM256", 0},
                          {"COM05", 0}, {"COM", 0},      {"COM1x", 0},    {"XCOM1", 0}, {"COM1000", 0},
                          {"", 0},      {"COM-1", 0},    {"/dev/COM1", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.number, ComNamespace::ParseName(c.name)) << c.name;
    }
    EXPECT_EQ("COM9", ComNamespace::NameOf(9));
    // Number 0 is no port, so it has no name.
    EXPECT_EQ("", ComNamespace::NameOf(0));
}

TEST(ComNamespaceTest, DirectoryComesFromTheEnvironmentOnEveryCall) {
    {
        vrdn::testing::ScopedEnv unset("VRDN_COM_DIR", std::nullopt);
        EXPECT_EQ("/dev/vrdn", ComNamespace::Directory());
    }
    vrdn::testing::ScopedEnv set("VRDN_COM_DIR", "/tmp/elsewhere");
    EXPECT_EQ("/tmp/elsewhere", ComNamespace::Directory());
    // PathOf joins the folder read at this moment with NameOf(3).
    EXPECT_EQ("/tmp/elsewhere/COM3", *ComNamespace::PathOf(3));
}

// Each relative target is taken from the folder of the link that holds it: top gives dir/a/rel,
// whose b/tty gives dir/a/b/tty, which points at the pty.
TEST(ComNamespaceTest, FollowsLinksRelativeToTheirFolder) {
    vrdn::testing::TempDir dir;
    Pty pty;
    std::filesystem::create_directories(dir / "a/b");
    std::filesystem::create_symlink(pty.Path(), dir / "a/b/tty");
    std::filesystem::create_symlink("b/tty", dir / "a/rel");
    std::filesystem::create_symlink("a/rel", dir / "top");
    EXPECT_EQ(pty.Path(), *ComNamespace::FollowLinks((dir / "top").string()));
    // A loop ends after the hop limit.
    std::filesystem::create_symlink("loop2", dir / "loop1");
    std::filesystem::create_symlink("loop1", dir / "loop2");
    // The walk that never ends comes back as an empty optional.
    EXPECT_FALSE(ComNamespace::FollowLinks((dir / "loop1").string()));
    // A missing file is left for open to report.
    EXPECT_EQ((dir / "none").string(), *ComNamespace::FollowLinks((dir / "none").string()));
}

TEST(ComNamespaceTest, ResolvesNumbersNamesAndPaths) {
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", dir.Path().string());
    Pty pty;
    std::filesystem::create_symlink(pty.Path(), dir / "COM4");
    // A lower-case name resolves through the folder just as COM4 does.
    EXPECT_EQ(pty.Path(), *ComNamespace::Resolve("com4"));
    EXPECT_EQ(pty.Path(), *ComNamespace::Resolve((dir / "COM4").string()));
    EXPECT_EQ(pty.Path(), *ComNamespace::PathOf(4));
    // ttyUSB0 is neither a COM name nor a path in the folder, so nothing is returned.
    EXPECT_FALSE(ComNamespace::Resolve("ttyUSB0"));
}

TEST(ComNamespaceTest, ListsCharacterDevicesInOrderWithTheirDescriptions) {
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", dir.Path().string());
    Pty first, second;
    std::filesystem::create_symlink(first.Path(), dir / "COM12");
    std::filesystem::create_symlink(second.Path(), dir / "COM3");
    dir.WriteFile("COM12.desc", "Veradyne USB to Serial\r\nsecond line\n");
    dir.WriteFile("COM3.desc", std::string(300, 'd'));
    dir.WriteFile("COM5", "a plain file");
    std::filesystem::create_symlink(dir / "missing", dir / "COM6");
    std::filesystem::create_symlink(first.Path(), dir / "com7");
    std::filesystem::create_symlink(first.Path(), dir / "COM8");

    // Of eight names only COM3, COM8 and COM12 are listed: the .desc files and COM5 are no
    // devices, COM6 dangles, and com7 is left out though ParseName accepts it; entries come sorted
    // by number, not by name.
    const auto entries = ComNamespace::List();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(3, entries[0].number);
    // A 300-character description is cut to 255.
    EXPECT_EQ(std::string(255, 'd'), entries[0].description);
    EXPECT_EQ(8, entries[1].number);
    // COM8 has no .desc file, so the fallback text is used.
    EXPECT_EQ("Serial Port", entries[1].description);
    EXPECT_EQ(12, entries[2].number);
    // Only the first line is kept; the \r before its \n is dropped too.
    EXPECT_EQ("Veradyne USB to Serial", entries[2].description);
    EXPECT_EQ(first.Path(), entries[2].devicePath);
    // Two entries on one device: the lower number answers for it.
    EXPECT_EQ(8, ComNamespace::NumberOfDevnum(entries[2].devnum));
}

TEST(ComNamespaceTest, MissingFolderListsNothing) {
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", "/nonexistent/vrdn-com");
    EXPECT_TRUE(ComNamespace::List().empty());
}

// Unlike List, the named listing returns every folder entry under its own name, .desc files and
// dangling links included, with present set only for names that lead to a device.
TEST(ComNamespaceTest, NamedListingKeepsEveryNameAndTheWholeDescription) {
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", dir.Path().string());
    Pty pty;
    std::filesystem::create_symlink(pty.Path(), dir / "com7");
    std::filesystem::create_symlink(pty.Path(), dir / "COM007");
    std::filesystem::create_symlink(pty.Path(), dir / "COM0");
    std::filesystem::create_symlink(dir / "missing", dir / "COM6");
    dir.WriteFile("COM007.desc", std::string(300, 'd') + "\n");
    dir.WriteFile("COM0.desc", std::string(5000, 'e'));
    // Preset to -1 so the test shows that ListNamed writes 0 on success.
    int error = -1;
    auto entries = ComNamespace::ListNamed(&error);
    EXPECT_EQ(0, error);
    // The test does not rely on the listing's order; entries are sorted by name first.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    ASSERT_EQ(6u, entries.size());
    // Here a description keeps its whole first line up to 4096 characters: COM007's 300 d lose
    // only the newline and COM0's 5000 e are cut to 4096; entries that are no device have an empty
    // description.
    const std::tuple<std::string, bool, std::string> expected[] = {
        {"COM0", true, std::string(4096, 'e')},
        {"COM0.desc", false, ""},
        {"COM007", true, std::string(300, 'd')},
        {"COM007.desc", false, ""},
        {"COM6", false, ""},
        {"com7", true, "Serial Port"},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(std::get<0>(expected[i]), entries[i].name);
        EXPECT_EQ(std::get<1>(expected[i]), entries[i].present) << entries[i].name;
        EXPECT_EQ(std::get<2>(expected[i]), entries[i].description) << entries[i].name;
    }
}

TEST(ComNamespaceTest, NamedListingTellsAMissingFolderFromAnUnreadableOne) {
    vrdn::testing::TempDir dir;
    const auto file = dir.WriteFile("not-a-folder", "x");
    // Starts at 0 so the ENOENT below must come from the call.
    int error = 0;
    {
        vrdn::testing::ScopedEnv env("VRDN_COM_DIR", (dir / "missing").string());
        EXPECT_TRUE(ComNamespace::ListNamed(&error).empty());
        EXPECT_EQ(ENOENT, error);
    }
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", file.string());
    EXPECT_TRUE(ComNamespace::ListNamed(&error).empty());
    EXPECT_EQ(ENOTDIR, error);
}

// A description that is no regular file (a FIFO, a folder) is no description;
// the listing neither blocks on it nor fails.
TEST(ComNamespaceTest, DescriptionsThatAreNoRegularFileAreIgnoredWithoutBlocking) {
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", dir.Path().string());
    Pty pty;
    std::filesystem::create_symlink(pty.Path(), dir / "COM2");
    std::filesystem::create_symlink(pty.Path(), dir / "COM4");
    const std::string fifo = (dir / "COM2.desc").string();
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::filesystem::create_directory(dir / "COM4.desc");

    // The listing runs on its own thread so that a blocking open of the FIFO shows as a time-out
    // instead of hanging the whole test.
    auto listing = std::async(std::launch::async, [] {
        int error = -1;
        auto named = ComNamespace::ListNamed(&error);
        std::sort(named.begin(), named.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
        return std::make_pair(ComNamespace::List(), named);
    });
    if (listing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release every blocked open (a writer that comes and goes) so the
        // test ends with its failure.
        do {
            // A non-blocking write open succeeds only while a reader has the FIFO open; opening
            // and closing lets that reader's open return and its read see end of file.
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                close(writer);
            }
        } while (listing.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
        FAIL() << "the listing blocked on a FIFO description";
    }
    const auto [entries, named] = listing.get();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Serial Port", entries[0].description);
    EXPECT_EQ("Serial Port", entries[1].description);
    // Sorted by name, the four entries are COM2, COM2.desc, COM4 and COM4.desc, so the links sit
    // at 0 and 2.
    ASSERT_EQ(4u, named.size());
    EXPECT_EQ("COM2", named[0].name);
    EXPECT_EQ("Serial Port", named[0].description);
    EXPECT_EQ("COM4", named[2].name);
    EXPECT_EQ("Serial Port", named[2].description);
}

// An empty first line: the named listing keeps it empty, the numbered one
// (shown to users) falls back as for a missing file.
TEST(ComNamespaceTest, EmptyDescriptionLineIsEmptyOnlyInTheNamedListing) {
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv env("VRDN_COM_DIR", dir.Path().string());
    Pty pty;
    // Each row holds the name, the file content and the expected named-listing description; "-"
    // means no .desc file is written.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"COM1", "\n", ""},
        {"COM2", "\r\nsecond line\n", ""},
        {"COM3", "", ""},
        {"COM4", "-", "Serial Port"}, // no description file at all
    };
    for (const auto &[name, content, named] : cases) {
        std::filesystem::create_symlink(pty.Path(), dir / name);
        if (content != "-") {
            dir.WriteFile(name + ".desc", content);
        }
    }
    const auto entries = ComNamespace::List();
    ASSERT_EQ(4u, entries.size());
    // All four, the empty-first-line ones included, show the fallback in the numbered listing.
    for (const auto &entry : entries) {
        EXPECT_EQ("Serial Port", entry.description) << entry.number;
    }
    int error = -1;
    auto listed = ComNamespace::ListNamed(&error);
    std::sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto &entry : listed) {
        // present filters out the .desc files themselves.
        if (entry.present) {
            got.emplace_back(entry.name, entry.description);
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"COM1", ""}, {"COM2", ""}, {"COM3", ""}, {"COM4", "Serial Port"}};
    EXPECT_EQ(expected, got);
}

} // namespace
