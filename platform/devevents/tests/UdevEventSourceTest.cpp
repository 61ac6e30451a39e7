// The real event source sees COM entries come and go in the COM folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <future>
#include <stdlib.h>
#include <unistd.h>

#include "vrdn/platform/udev_event_source.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::DeviceEvent;
using vrdn::platform::DeviceEventSource;
using vrdn::platform::UdevEventSource;

namespace {

using namespace std::chrono_literals;

// Gives the tests a real character device to link COM entries to; the master end stays open for
// the object's life so the slave path keeps existing.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        // ptsname points at static storage that later calls overwrite, so its text is copied at
        // once.
        path_ = ptsname(master_);
    }
    ~Pty() { close(master_); }
    const std::string &Path() const { return path_; }

private:
    int master_;
    std::string path_;
};

class UdevEventSourceTest : public ::testing::Test {
protected:
    // dir_ is declared before env_, so it exists by the time env_ points VRDN_COM_DIR at its com
    // folder.
    UdevEventSourceTest() : env_("VRDN_COM_DIR", (dir_ / "com").string()) {}

    void StartSource() {
        source_ = std::make_unique<UdevEventSource>(vrdn::platform::DeviceEventConfig{0x1234, "{g}"});
        // Start comes before any Register, and every test registers both the null and the ports
        // class.
        ASSERT_TRUE(source_->Start());
        ASSERT_TRUE(source_->Register(DeviceEventSource::kNullClass));
        ASSERT_TRUE(source_->Register(DeviceEventSource::kPortsClass));
    }
    // The next event within the time limit; nullopt when none comes.
    std::optional<DeviceEvent> Next(std::chrono::milliseconds limit = 3s) {
        // Wait blocks, so it runs on its own thread; on timeout Quit wakes it and get() waits for
        // it, so no thread outlives this call.
        auto waiting = std::async(std::launch::async, [this] {
            DeviceEvent event;
            return source_->Wait(&event) ? std::optional<DeviceEvent>(event) : std::nullopt;
        });
        if (waiting.wait_for(limit) == std::future_status::ready) {
            return waiting.get();
        }
        // From here on the source has been told to quit, which is why a timed-out Next comes last
        // in each test.
        source_->Quit();
        waiting.get();
        return std::nullopt;
    }
    void Link(const std::string &name, const Pty &pty) {
        std::filesystem::create_symlink(pty.Path(), dir_ / "com" / name);
    }

    vrdn::testing::TempDir dir_;
    vrdn::testing::ScopedEnv env_;
    std::unique_ptr<UdevEventSource> source_;
};

TEST_F(UdevEventSourceTest, EntriesArriveAndLeaveOnce) {
    // The folder exists before Start, so COM2 is already present when the source begins watching.
    std::filesystem::create_directories(dir_ / "com");
    Pty before, after;
    Link("COM2", before);
    StartSource();
    Link("COM3", after);
    auto event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortArrival, event->kind);
    EXPECT_EQ("COM3", event->name);
    // Not a COM entry, and not a device: no event.
    dir_.WriteFile("com/COM3.desc", "x");
    dir_.WriteFile("com/COM4", "plain file");
    // Present at the start: not announced, but its removal is.
    std::filesystem::remove(dir_ / "com/COM2");
    event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortRemoval, event->kind);
    EXPECT_EQ("COM2", event->name);
    // Moving a link out of the folder counts as its removal, just as deleting it does.
    std::filesystem::rename(dir_ / "com/COM3", dir_ / "elsewhere");
    event = Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortRemoval, event->kind);
    EXPECT_EQ("COM3", event->name);
    // One arrival and two removals in all: the .desc file and the plain COM4 file raised nothing.
    EXPECT_FALSE(Next(300ms));
}

TEST_F(UdevEventSourceTest, FolderCreatedLaterIsWatchedToo) {
    StartSource();
    // The folder appears only after Start, and the wait below is allowed 4 s instead of the
    // default 3 s.
    std::filesystem::create_directories(dir_ / "com");
    Pty pty;
    Link("COM9", pty);
    const auto event = Next(4s);
    ASSERT_TRUE(event);
    EXPECT_EQ("COM9", event->name);
}

TEST_F(UdevEventSourceTest, QuitEndsWaitAndUnregisterSilences) {
    std::filesystem::create_directories(dir_ / "com");
    StartSource();
    // With nothing registered the COM1 link raises no event; Next's own Quit then ends the waiting
    // thread.
    source_->Unregister();
    Pty pty;
    Link("COM1", pty);
    EXPECT_FALSE(Next(500ms));
}

TEST_F(UdevEventSourceTest, WaitForGivesUpAtItsTimeAndStillTakesEvents) {
    std::filesystem::create_directories(dir_ / "com");
    StartSource();
    ASSERT_TRUE(source_->Register(DeviceEventSource::kUsbDeviceClass));
    ASSERT_TRUE(source_->Register(DeviceEventSource::kUsbHubClass));
    DeviceEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DeviceEventSource::WaitResult::Timeout, source_->WaitFor(&event, 200));
    // Accepts 10 ms less than the 200 ms asked for.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
    Pty pty;
    Link("COM4", pty);
    ASSERT_EQ(DeviceEventSource::WaitResult::Event, source_->WaitFor(&event, 3000));
    EXPECT_EQ("COM4", event.name);
    source_->Quit();
    // A Quit made before the call makes WaitFor report Quit rather than Event or Timeout.
    EXPECT_EQ(DeviceEventSource::WaitResult::Quit, source_->WaitFor(&event, 3000));
}

} // namespace
