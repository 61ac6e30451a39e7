#include "rfcal/CalibFileWriter.h"
#include "rfcal/CalibInputFile.h"

#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rfcal {
namespace {

namespace fs = std::filesystem;

TEST(RfcalCalibInputFile, OnlyRegularFilesOpen) {
    vrdn::testing::TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path file = dir.WriteFile("cal.bin", "abc");

    CalibInputFile input;
    EXPECT_FALSE(input.Open(""));
    EXPECT_FALSE(input.Open((dir / "missing.bin").string()));
    EXPECT_FALSE(input.Open(dir.Path().string()));
    EXPECT_FALSE(input.Open(fifo.string())); // and does not block without a writer
    EXPECT_FALSE(input.Open("/dev/null"));
    EXPECT_TRUE(input.Open(file.string()));
}

TEST(RfcalCalibInputFile, UnreadableFileDoesNotOpen) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    vrdn::testing::TempDir dir;
    const fs::path file = dir.WriteFile("cal.bin", "abc");
    fs::permissions(file, fs::perms::none);
    CalibInputFile input;
    EXPECT_FALSE(input.Open(file.string()));
}

TEST(RfcalCalibInputFile, ReadsUntilTheEndOrTheBufferIsFull) {
    vrdn::testing::TempDir dir;
    const fs::path longFile = dir.WriteFile("long.bin", std::string(3709, 'x'));
    const fs::path emptyFile = dir.WriteFile("empty.bin", "");

    std::vector<std::uint8_t> buffer(3708);
    CalibInputFile input;
    ASSERT_TRUE(input.Open(longFile.string()));
    EXPECT_EQ(input.ReadUpTo(buffer), 3708u);
    ASSERT_TRUE(input.Open(emptyFile.string()));
    EXPECT_EQ(input.ReadUpTo(buffer), 0u);

    CalibInputFile closed;
    EXPECT_FALSE(closed.ReadUpTo(buffer).has_value());
}

TEST(RfcalCalibFileWriter, WritesTheWholeImageAndReplacesAnOldFile) {
    vrdn::testing::TempDir dir;
    const fs::path out = dir.WriteFile("out.bin", std::string(5000, 'o'));
    const std::vector<std::uint8_t> image{1, 2, 3, 4};
    ASSERT_TRUE(WriteCalibFile(out.string(), image));
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(out), std::string("\x01\x02\x03\x04", 4));
}

TEST(RfcalCalibFileWriter, FailuresAreReported) {
    vrdn::testing::TempDir dir;
    const std::vector<std::uint8_t> image(1100, 0x55);
    EXPECT_FALSE(WriteCalibFile("", image));
    EXPECT_FALSE(WriteCalibFile((dir / "no/such/folder/out.bin").string(), image));
    EXPECT_FALSE(WriteCalibFile(dir.Path().string(), image));
    // A device that takes no data: the failed write is reported and the
    // device is of course not removed.
    EXPECT_FALSE(WriteCalibFile("/dev/full", image));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// Restores the file size limit and the signal it raises.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(RfcalCalibFileWriter, AShortWriteLeavesNoPartialFile) {
    vrdn::testing::TempDir dir;
    const fs::path out = dir / "out.bin";
    const std::vector<std::uint8_t> image(1100, 0x55);
    bool written = true;
    {
        FileSizeLimit limit(936); // room for a header-only section file, not for the record
        written = WriteCalibFile(out.string(), image);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(out));
}

// A save that fails part way (a full disk, here the file size limit) keeps
// the file it was to replace byte for byte and leaves nothing beside it.
TEST(RfcalCalibFileWriter, AFailedSaveKeepsTheOldFileWhole) {
    vrdn::testing::TempDir dir;
    std::string previous(1100, '\0');
    for (std::size_t i = 0; i < previous.size(); ++i) {
        previous[i] = static_cast<char>(i * 7 + 1);
    }
    const fs::path out = dir.WriteFile("out.bin", previous);
    const std::vector<std::uint8_t> image(2184, 0x55);
    bool written = true;
    {
        FileSizeLimit limit(1264);
        written = WriteCalibFile(out.string(), image);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(vrdn::testing::TempDir::ReadFile(out) == previous) << "the old file changed";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

fs::perms ModeOf(const fs::path &file) { return fs::status(file).permissions(); }

// The new contents replace the old; the file keeps its permission bits, and
// a name that is a symbolic link still is one, to the file now written.
TEST(RfcalCalibFileWriter, ASaveKeepsTheModeAndWritesThroughALink) {
    vrdn::testing::TempDir dir;
    const fs::path real = dir.WriteFile("real.bin", std::string(3700, 'o'));
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = dir / "link.bin";
    fs::create_symlink("real.bin", link);
    const std::vector<std::uint8_t> image{9, 8, 7};

    ASSERT_TRUE(WriteCalibFile(link.string(), image));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(real), "\x09\x08\x07");
    EXPECT_EQ(ModeOf(real), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

    // A link to no file yet creates the file it names, as opening it would.
    const fs::path dangling = dir / "dangling.bin";
    fs::create_symlink("later.bin", dangling);
    ASSERT_TRUE(WriteCalibFile(dangling.string(), image));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir / "later.bin"), "\x09\x08\x07");

    const fs::path loop = dir / "loop.bin";
    fs::create_symlink("loop.bin", loop);
    EXPECT_FALSE(WriteCalibFile(loop.string(), image));
}

// A file that may not be written is refused as before, and so is a save into
// a folder that takes no new file: either way the old file stays.
TEST(RfcalCalibFileWriter, ReadOnlyFilesAndFoldersAreLeftAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    vrdn::testing::TempDir dir;
    const std::vector<std::uint8_t> image(168, 0x55);
    const fs::path readOnly = dir.WriteFile("ro.bin", "old");
    fs::permissions(readOnly, fs::perms::owner_read);
    EXPECT_FALSE(WriteCalibFile(readOnly.string(), image));
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(readOnly), "old");

    const fs::path inLocked = dir.WriteFile("locked/cal.bin", "old");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool written = WriteCalibFile(inLocked.string(), image);
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(inLocked), "old");
}

} // namespace
} // namespace rfcal
