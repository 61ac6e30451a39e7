/*
 * Tests the file helpers against real files in a temporary folder and against /dev/full: end
 * detection, same-file tests through links, write errors that surface only at close, exact zero
 * filling, and the opening rules that refuse FIFOs, folders and links instead of blocking on them
 * or following them.
 */
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"
#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vrdn::imagetools {
namespace {

TEST(ImageToolsFileIoTest, AtEndIsTrueRightBehindTheLastByte) {
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile("f", "ab");
    StdioFile in = StdioFile::Open(path, "rb");
    ASSERT_TRUE(in);
    // Nothing of the two bytes "ab" has been read yet, so a byte can still be peeked.
    EXPECT_FALSE(AtEnd(in.get()));
    char buffer[2];
    EXPECT_EQ(ReadSome(in.get(), buffer, 2), 2u);
    // Both bytes consumed: AtEnd is already true before any read has hit the end.
    EXPECT_TRUE(AtEnd(in.get()));
    EXPECT_EQ(ReadSome(in.get(), buffer, 2), 0u);
}

TEST(ImageToolsFileIoTest, SameFileSeesLinksAndNotMissingFiles) {
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile("f", "x");
    std::filesystem::create_symlink(path, dir / "link");
    std::filesystem::create_hard_link(path, dir / "hard");
    EXPECT_TRUE(SameFile(path, dir / "link"));
    EXPECT_TRUE(SameFile(path, dir / "hard"));
    // A different spelling of the same path still names the same file.
    EXPECT_TRUE(SameFile(path, dir.Path() / "." / "f"));
    EXPECT_FALSE(SameFile(path, dir / "missing"));
    // Two missing names give false even though the names are equal.
    EXPECT_FALSE(SameFile(dir / "missing", dir / "missing"));
    // A second file with the same content is still another file.
    EXPECT_FALSE(SameFile(path, dir.WriteFile("g", "x")));
}

TEST(ImageToolsFileIoTest, WriteErrorsShowAtCloseOnAFullDevice) {
    StdioFile out = StdioFile::Open("/dev/full", "wb");
    ASSERT_TRUE(out);
    // Ten bytes fit in the stream buffer, so nothing reaches /dev/full yet; the flush at Close is
    // where the write fails.
    EXPECT_TRUE(WriteZeros(out.get(), 10)); // buffered: no error yet
    EXPECT_FALSE(out.Close());
}

TEST(ImageToolsFileIoTest, WriteZerosWritesExactlyTheCount) {
    vrdn::testing::TempDir dir;
    StdioFile out = StdioFile::Open(dir / "z", "wb");
    // 200000 bytes span several 64 KiB zero blocks plus a partial one.
    ASSERT_TRUE(WriteZeros(out.get(), 200000));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(FileSize(dir / "z"), 200000u);
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir / "z"), std::string(200000, '\0'));
    EXPECT_FALSE(FileSize(dir / "missing").has_value());
}

// A FIFO without a writer would block a plain open for ever; a folder would
// open and read as an error or as nothing.
TEST(ImageToolsFileIoTest, OpenInputTakesOnlyRegularFilesWithoutBlocking) {
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile("f", "ab");
    std::filesystem::create_symlink(path, dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char *mode : {"r", "rb", "rb+"}) {
        // Starts as true so the test sees OpenInput set it to false for the link to a regular
        // file.
        bool notRegular = true;
        StdioFile in = StdioFile::OpenInput(dir / "link", mode, &notRegular);
        ASSERT_TRUE(in) << mode;
        EXPECT_FALSE(notRegular);
        char buffer[3];
        EXPECT_EQ(ReadSome(in.get(), buffer, 3), 2u);
    }
    const struct {
        const char *name;
        bool notRegular;
        int error;
    } cases[] = {{"fifo", true, EINVAL}, {"folder", true, EISDIR}, {"missing", false, ENOENT}};
    for (const auto &c : cases) {
        for (const char *mode : {"rb", "rb+"}) {
            // Set to the opposite of the expected value, so each check shows that OpenInput wrote
            // the flag.
            bool notRegular = !c.notRegular;
            errno = 0;
            EXPECT_FALSE(StdioFile::OpenInput(dir / c.name, mode, &notRegular)) << c.name << mode;
            EXPECT_EQ(errno, c.error) << c.name << mode;
            EXPECT_EQ(notRegular, c.notRegular) << c.name << mode;
        }
    }
    // The default mode "rb" with no flag pointer refuses the FIFO the same way.
    EXPECT_FALSE(StdioFile::OpenInput(dir / "fifo"));
}

// An output name planted with a link must not lead the write elsewhere, nor a
// FIFO block the tool; a regular file is emptied and written as before.
TEST(ImageToolsFileIoTest, CreateOutputWritesOnlyRegularFilesOfItsOwnName) {
    vrdn::testing::TempDir dir;
    const auto outside = dir.WriteFile("outside", "keep");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    using AtLink = StdioFile::AtLink;
    const struct {
        const char *name;
        AtLink atLink;
        int error; // 0: created
    } cases[] = {{"new", AtLink::Refuse, 0},          {"old", AtLink::Refuse, 0},
                 {"link", AtLink::Refuse, ELOOP},     {"link", AtLink::Replace, 0},
                 {"dangling", AtLink::Refuse, ELOOP}, {"fifo", AtLink::Replace, EINVAL},
                 {"folder", AtLink::Replace, EISDIR}};
    for (const auto &c : cases) {
        // Every case starts from the same tree, a longer "old" file, a link to outside and a
        // dangling link, rebuilt because an earlier case may have replaced them.
        dir.WriteFile("old", "older and longer");
        std::filesystem::remove(dir / "link");
        std::filesystem::create_symlink(outside, dir / "link");
        std::filesystem::remove(dir / "dangling");
        std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
        errno = 0;
        StdioFile out = StdioFile::CreateOutput(dir / c.name, "wb", c.atLink);
        EXPECT_EQ(static_cast<bool>(out), c.error == 0) << c.name;
        if (out) {
            EXPECT_TRUE(WriteAll(out.get(), "new", 3));
            EXPECT_TRUE(out.Close());
            EXPECT_FALSE(std::filesystem::is_symlink(dir / c.name)) << c.name;
            // Reading back exactly "new" from "old" shows its longer earlier content was cut off.
            EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir / c.name), "new") << c.name;
        } else {
            EXPECT_EQ(errno, c.error) << c.name;
        }
        // No case, refused or replaced, writes through the link into outside.
        EXPECT_EQ(vrdn::testing::TempDir::ReadFile(outside), "keep") << c.name;
        // Refusing the dangling link also means its target is never created.
        EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << c.name;
    }
}

} // namespace
} // namespace vrdn::imagetools
