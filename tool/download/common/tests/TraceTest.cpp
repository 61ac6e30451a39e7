// Trace levels, the 511-character cut, the per-run log file and its name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "DownloadTestFixture.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/UpdaterTrace.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/DebugCapture.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace {

class TraceTest : public sorvind_test::DownloadTest {
protected:
    // Each test runs in the fixture's temporary folder, because log files are created in the
    // current folder. The destructor closes any log file and restores the folder, so later tests
    // see neither.
    TraceTest() : oldDir_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
    ~TraceTest() override {
        sorvind::CloseRunLogFile();
        std::filesystem::current_path(oldDir_);
    }
    std::filesystem::path oldDir_;
};

TEST_F(TraceTest, LevelsAboveTheTraceLevelAreDropped) {
    vrdn::testing::DebugCapture debug;
    std::string printed;
    {
        vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
        // At the default trace level of 1, level 1 passes and level 2 is dropped. After the level
        // is raised to 2, level 2 passes and 4 is still dropped.
        sorvind::UpdaterTrace(1, "one %d\n", 1);
        sorvind::UpdaterTrace(2, "two\n");
        sorvind::SetUpdaterLogging(0, 2);
        sorvind::UpdaterTrace(2, "two again\n");
        sorvind::UpdaterTrace(4, "four\n");
        printed = out.Text();
    }
    EXPECT_EQ(debug.Text(), "one 1\ntwo again\n");
    // The only stdout text is SetUpdaterLogging's own message.
    EXPECT_EQ(printed, "\nSetting the logging to 0 and lvl = 2\n") << "traces never go to stdout";
}

TEST_F(TraceTest, LongLinesAreCutAt511Characters) {
    vrdn::testing::DebugCapture debug;
    const std::string longText(600, 'x');
    sorvind::UpdaterTrace(1, "%s", longText.c_str());
    // 600 characters formatted into a 512-byte buffer leave 511 plus the terminator.
    EXPECT_EQ(debug.Text(), std::string(511, 'x'));
}

TEST_F(TraceTest, RunLogFileTakesTracesUntilClosed) {
    vrdn::testing::DebugCapture debug;
    // The name is taken before the open. If the clock reaches the next second in between, the file
    // gets the later name, so the test falls back to recomputing it afterwards.
    const std::string before = sorvind::RunLogFileName(vrdn::platform::Now().seconds);
    ASSERT_EQ(sorvind::OpenRunLogFile(), 0);
    sorvind::UpdaterTrace(1, "into the file\n");
    sorvind::CloseRunLogFile();
    sorvind::UpdaterTrace(1, "only debug\n");
    std::string name = before;
    if (!std::filesystem::exists(name)) {
        name = sorvind::RunLogFileName(vrdn::platform::Now().seconds);
    }
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir_ / name), "into the file\n");
    // The debugger output gets both traces; the file gets only the one written while it was open.
    EXPECT_EQ(debug.Text(), "into the file\nonly debug\n");
    using std::filesystem::perms;
    const perms mode = std::filesystem::status(name).permissions();
    // Owner read and write come from the 0644 mode. A umask can only clear bits, so for group and
    // others the test checks just that no write bit is set, and no exec bit.
    EXPECT_EQ(mode & (perms::owner_read | perms::owner_write), perms::owner_read | perms::owner_write);
    EXPECT_EQ(mode & (perms::group_write | perms::others_write | perms::owner_exec), perms::none);
}

TEST_F(TraceTest, RunLogFileNameIsLocalTimeUnpadded) {
    vrdn::testing::ScopedEnv tz("TZ", "UTC");
    // tzset makes the C library read TZ again, so local time is UTC for these fixed timestamps.
    tzset();
    // 2023-11-14 22:13:20 and 2024-01-05 03:04:05 UTC.
    EXPECT_EQ(sorvind::RunLogFileName(1700000000), "vrdnUSBDl_11_14_22_13_20.txt");
    EXPECT_EQ(sorvind::RunLogFileName(1704423845), "vrdnUSBDl_1_5_3_4_5.txt");
}

TEST_F(TraceTest, PlantedLinkIsNotFollowedAndGives201) {
    const std::string target = (dir_ / "victim.txt").string();
    dir_.WriteFile("victim.txt", "untouched");
    const int64_t now = vrdn::platform::Now().seconds;
    // Links are planted for three consecutive seconds, so the open meets one even if the clock
    // ticks during setup.
    for (int64_t s = now; s < now + 3; ++s) {
        std::filesystem::create_symlink(target, sorvind::RunLogFileName(s));
    }
    std::string printed;
    {
        vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
        EXPECT_EQ(sorvind::OpenRunLogFile(), 201);
        printed = out.Text();
    }
    EXPECT_EQ(printed.rfind("\nFatal Error, failed to open the file (vrdnUSBDl_", 0), 0u) << printed;
    EXPECT_NE(printed.find(".txt) for logging.\n"), std::string::npos);
    // After the failure no log file is installed, and the link's target keeps its text.
    EXPECT_FALSE(sorvind::RunLogFileOpen());
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(target), "untouched");
}

TEST_F(TraceTest, FifoOfTheLogNameIsRefusedWithoutBlockingAndGives201) {
    // Without a reader a blocking open would wait for ever (the case then
    // fails by its time-out); with one, traces would go down the FIFO.
    for (const bool reader : {false, true}) {
        // The time is taken afresh on each pass, so the FIFOs cover the seconds around that pass's
        // open.
        const int64_t now = vrdn::platform::Now().seconds;
        std::vector<int> readers;
        for (int64_t s = now; s < now + 3; ++s) {
            const std::string name = sorvind::RunLogFileName(s);
            // Clears the previous pass's FIFO of the same name, since mkfifo fails on a name that
            // exists.
            std::filesystem::remove(name);
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            if (reader) {
                // The reader is opened non-blocking, so the test itself does not wait for a
                // writer.
                readers.push_back(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                ASSERT_GE(readers.back(), 0);
            }
        }
        std::string printed;
        {
            vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
            // Both with and without a reader, the open must return 201 at once rather than block
            // or write into the FIFO.
            EXPECT_EQ(sorvind::OpenRunLogFile(), 201) << reader;
            printed = out.Text();
        }
        for (const int fd : readers) {
            ::close(fd);
        }
        EXPECT_EQ(printed.rfind("\nFatal Error, failed to open the file (vrdnUSBDl_", 0), 0u) << printed;
        EXPECT_FALSE(sorvind::RunLogFileOpen());
    }
}

} // namespace
