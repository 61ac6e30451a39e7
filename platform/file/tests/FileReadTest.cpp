/*
 * Exercises the file reads: ReadFileRange cutting at the end of the file, Missing versus Failed
 * with the output always emptied on failure, ReadWholeFile's size bound both from fstat and while
 * reading /proc, offsets past 4 GiB in a sparse file, and the errors ReadAt reports.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "vrdn/platform/file.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::FileReadStatus;
using vrdn::platform::ReadAt;
using vrdn::platform::ReadFileRange;
using vrdn::platform::ReadWholeFile;
using vrdn::testing::TempDir;

namespace {

struct RangeCase {
    uint64_t offset;
    size_t length;
    const char *expected;
};

// Against the ten digits, offset 8 with length 4 is cut to "89", offsets 10 and 11 give an empty
// Ok, and length 100 gives the whole file.
const RangeCase kRangeCases[] = {
    {0, 4, "0123"}, {3, 3, "345"}, {8, 4, "89"}, {9, 1, "9"},
    {10, 4, ""},    {11, 1, ""},   {5, 0, ""},   {0, 100, "0123456789"},
};

} // namespace

TEST(ReadFileRange, CutsAtTheEndOfTheFile) {
    TempDir dir;
    auto file = dir.WriteFile("digits", "0123456789");
    for (const RangeCase &c : kRangeCases) {
        // Starting from "stale" shows that the old contents are cleared.
        std::string out = "stale";
        EXPECT_EQ(ReadFileRange(file, c.offset, c.length, out), FileReadStatus::Ok) << c.offset;
        EXPECT_EQ(out, c.expected) << c.offset << "+" << c.length;
    }
}

TEST(ReadFiles, TellMissingFromFailed) {
    TempDir dir;
    auto plain = dir.WriteFile("plain", "x");
    dir.WriteFile("folder/inside", "x");
    struct Case {
        std::filesystem::path file;
        FileReadStatus expected;
    } const cases[] = {
        {dir / "none", FileReadStatus::Missing},
        {plain / "below", FileReadStatus::Missing},
        {dir / "folder", FileReadStatus::Failed},
    };
    // A name below a plain file fails with ENOTDIR, which counts as Missing; a folder opens but
    // cannot be read, so it is Failed.
    for (const Case &c : cases) {
        std::string out = "stale";
        EXPECT_EQ(ReadWholeFile(c.file, out, 100), c.expected) << c.file;
        EXPECT_EQ(out, "");
        out = "stale";
        EXPECT_EQ(ReadFileRange(c.file, 0, 10, out), c.expected) << c.file;
        EXPECT_EQ(out, "");
    }
}

TEST(ReadWholeFile, HoldsToTheBound) {
    TempDir dir;
    const std::string bytes(40000, 'z');
    auto file = dir.WriteFile("big", bytes);
    std::string out;
    EXPECT_EQ(ReadWholeFile(file, out, 40000), FileReadStatus::Ok);
    EXPECT_EQ(out, bytes);
    // The fstat size is 1 byte over the bound, so this fails before any read.
    EXPECT_EQ(ReadWholeFile(file, out, 39999), FileReadStatus::TooLarge);
    EXPECT_EQ(out, "");
    auto empty = dir.WriteFile("empty", "");
    out = "stale";
    // A size of 0 skips the fstat check and the first read ends the loop, so a bound of 0 is
    // enough.
    EXPECT_EQ(ReadWholeFile(empty, out, 0), FileReadStatus::Ok);
    EXPECT_EQ(out, "");
}

// Files under /proc tell no size; the bound must hold while reading.
TEST(ReadWholeFile, ReadsFilesThatTellNoSize) {
    std::string out;
    EXPECT_EQ(ReadWholeFile("/proc/self/status", out, 1 << 20), FileReadStatus::Ok);
    EXPECT_NE(out.find("\nUmask:"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("/proc/self/status", out, 10), FileReadStatus::TooLarge);
    EXPECT_EQ(out, "");
}

// A sparse file reaches past 4 GiB without using the disk space.
TEST(ReadFiles, OffsetsBeyondFourGiB) {
    TempDir dir;
    auto file = dir / "sparse";
    // 5 GiB plus 3 bytes.
    constexpr uint64_t kFar = (5ull << 30) + 3;
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    if (pwrite(fd, "far", 3, static_cast<off_t>(kFar)) != 3) {
        close(fd);
        GTEST_SKIP() << "no room for a sparse file past 4 GiB here";
    }
    // "near" starts exactly at 4 GiB, so reading 6 bytes from one byte before it yields a hole
    // byte, "near" and another hole byte.
    ASSERT_EQ(pwrite(fd, "near", 4, static_cast<off_t>(1ull << 32)), 4);

    std::string out;
    EXPECT_EQ(ReadFileRange(file, kFar, 10, out), FileReadStatus::Ok);
    EXPECT_EQ(out, "far");
    EXPECT_EQ(ReadFileRange(file, (1ull << 32) - 1, 6, out), FileReadStatus::Ok);
    EXPECT_EQ(out, std::string("\0near\0", 6));
    // By fstat the whole sparse file is over 5 GiB, far past the 1 MiB bound.
    EXPECT_EQ(ReadWholeFile(file, out, 1 << 20), FileReadStatus::TooLarge);

    char piece[5] = {};
    // One hole byte plus "far", then end of file: 4 of the 5 bytes.
    EXPECT_EQ(ReadAt(fd, kFar - 1, piece, sizeof piece), 4);
    EXPECT_EQ(std::string(piece, 4), std::string("\0far", 4));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0); // the file position stays
    EXPECT_EQ(ReadAt(fd, kFar + 3, piece, sizeof piece), 0);
    // An offset beyond the largest off_t is refused with -1.
    EXPECT_EQ(ReadAt(fd, ~0ull, piece, sizeof piece), -1);
    close(fd);
}

TEST(ReadAt, ReportsErrors) {
    char piece[4];
    // An invalid descriptor makes pread fail.
    EXPECT_EQ(ReadAt(-1, 0, piece, sizeof piece), -1);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(ReadAt(fds[0], 0, piece, sizeof piece), -1); // a pipe has no offsets
    close(fds[0]);
    close(fds[1]);
}
