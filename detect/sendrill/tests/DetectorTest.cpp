// Sendrill's two threads with the events, ticks and USB tree in memory: the
// first scan, rescans on news, the time-out, and every setup failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

#include "DetectorMain.h"
#include "DetectorWindow.h"
#include "FakeTickTimer.h"
#include "FakeUsbTree.h"
#include "vrdn/platform/fake_device_event_source.h"

using vrdn::platform::DeviceEvent;
using vrdn::platform::FakeDeviceEventSource;
using vrdn::sendrill::DetectorSetup;
using vrdn::sendrill::DetectorWindow;
using vrdn::sendrill::testing::FakeTickTimer;
using vrdn::sendrill::testing::FakeUsbTree;
using vrdn::sendrill::testing::TestIds;

namespace {

using namespace std::chrono_literals;

// A text stream in memory.
class Capture {
public:
    // open_memstream keeps data_ and size_ pointing at a growing buffer; they are brought up to
    // date only on fflush or fclose.
    Capture() : file_(open_memstream(&data_, &size_)) {}
    ~Capture() {
        std::fclose(file_);
        // The buffer is freed only after fclose, which may still write to it.
        std::free(data_);
    }
    std::FILE *File() const { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char *data_ = nullptr;
    size_t size_ = 0;
    std::FILE *file_;
};

class DetectorTest : public ::testing::Test {
protected:
    // Every test starts with one legacy controller c0 whose root hub r0 has two empty ports, and
    // with an empty interface list.
    DetectorTest() : events_(std::make_shared<FakeDeviceEventSource>()) {
        tree_.legacy[0] = "c0";
        tree_.controllers["c0"] = {false, "r0"};
        tree_.hubs["r0"].portCount = 2;
    }

    void PlugPhone() {
        // Port 1 of r0 gets vendor A with product A, one of the configured pairs.
        tree_.hubs["r0"].ports[1] = FakeUsbTree::Device(TestIds::VendorA(), TestIds::ProductA());
    }

    // Runs DetectorMain with args on its own thread; the result comes later.
    int Run(std::vector<std::string> args, std::uint64_t ticksPerTake = 0, bool failTicks = false) {
        DetectorSetup setup = Setup(ticksPerTake, failTicks);
        return Main(setup, std::move(args));
    }
    // Keeps the real done event, thread start and wait, and replaces the event source, tick timer,
    // USB tree and both streams. The shared events_ lets a test inject news into a running
    // program. Every timer records into ticks_, so counts add up across runs within one test.
    DetectorSetup Setup(std::uint64_t ticksPerTake, bool failTicks) {
        DetectorSetup setup = DetectorSetup::Real();
        setup.makeEventSource = [this] { return events_; };
        setup.makeTickTimer = [this, ticksPerTake, failTicks] {
            return std::make_unique<FakeTickTimer>(ticks_, ticksPerTake, failTicks);
        };
        // Each run gets a fresh view over the same tree_.
        setup.makeUsbTree = [this] { return std::make_unique<TreeView>(tree_); };
        setup.out = out_.File();
        setup.err = err_.File();
        return setup;
    }
    static int Main(const DetectorSetup &setup, std::vector<std::string> args) {
        // argv[0] is the program name and argv ends in a null pointer, as a real argv does; the
        // pointers refer into args, which lives until DetectorMain returns.
        args.insert(args.begin(), "sendrill");
        std::vector<char *> argv;
        for (auto &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        return vrdn::sendrill::DetectorMain(static_cast<int>(args.size()), argv.data(), setup);
    }
    // The window thread's part alone, on this thread.
    std::unique_ptr<DetectorWindow> Window(int timeoutSeconds, std::uint64_t ticksPerTake) {
        // Builds a window over tree_ itself, with errors to err_, for tests that drive
        // DetectorWindowThread on the calling thread.
        return std::make_unique<DetectorWindow>(timeoutSeconds, events_,
                                                std::make_unique<FakeTickTimer>(ticks_, ticksPerTake), tree_,
                                                err_.File());
    }

    // The tree stays the test's: the scan sees changes made during the wait.
    class TreeView : public vrdn::sendrill::UsbTreeSource {
    public:
        explicit TreeView(FakeUsbTree &tree) : tree_(tree) {}
        std::optional<std::string> LegacyController(int i) override { return tree_.LegacyController(i); }
        std::vector<std::string> InterfaceControllers() override { return tree_.InterfaceControllers(); }
        std::optional<std::string> ControllerKeyName(const std::string &c) override {
            return tree_.ControllerKeyName(c);
        }
        std::optional<std::string> RootHubName(const std::string &c) override { return tree_.RootHubName(c); }
        std::optional<int> HubPortCount(const std::string &h) override { return tree_.HubPortCount(h); }
        std::optional<vrdn::sendrill::UsbConnection> ConnectionEx(const std::string &h, int p) override {
            return tree_.ConnectionEx(h, p);
        }
        std::optional<vrdn::sendrill::UsbConnection> Connection(const std::string &h, int p) override {
            return tree_.Connection(h, p);
        }
        std::optional<std::string> DownstreamHubName(const std::string &h, int p) override {
            return tree_.DownstreamHubName(h, p);
        }

    private:
        FakeUsbTree &tree_;
    };

    std::shared_ptr<FakeDeviceEventSource> events_;
    FakeTickTimer::Record ticks_;
    FakeUsbTree tree_;
    Capture out_;
    Capture err_;
};

// With the phone present, the first scan ends the run with 0. The timer is never started, both
// device classes are registered and unregistered once, and nothing is printed.
TEST_F(DetectorTest, PhoneAlreadyThereEndsAfterTheFirstScanWithoutATick) {
    PlugPhone();
    EXPECT_EQ(0, Run({}));
    EXPECT_EQ(0, ticks_.starts);
    EXPECT_EQ(1, events_->UnregisterCount());
    EXPECT_EQ((std::vector<std::string>{"{A5DCBF10-6530-11D2-901F-00C04FB951ED}",
                                        "{F18A0E88-C30C-11D0-8815-00A0C906BED8}"}),
              events_->RegisteredClasses());
    EXPECT_EQ("", out_.Text());
    EXPECT_EQ("", err_.Text());
}

TEST_F(DetectorTest, NewsOfAnyUsbDeviceRescansAndAPhoneEndsTheWait) {
    const DeviceEvent::Kind kinds[] = {DeviceEvent::Kind::UsbDeviceArrival,
                                       DeviceEvent::Kind::UsbDeviceRemoval};
    for (const auto kind : kinds) {
        // A fresh event source, an emptied port map and an emptied query list let each kind start
        // from the same state; ticks_ is not reset between kinds.
        events_ = std::make_shared<FakeDeviceEventSource>();
        tree_.hubs["r0"].ports.clear();
        tree_.asked.clear();
        auto result = std::async(std::launch::async, [this] { return Run({"200"}); });
        // The phone is plugged only after the fake source reports drained, so the first scan finds
        // the tree empty.
        ASSERT_TRUE(events_->WaitUntilDrained(5000));
        // Another device comes or goes while the phone is (now) there.
        PlugPhone();
        events_->Inject({kind, "1-3"});
        ASSERT_EQ(std::future_status::ready, result.wait_for(10s));
        EXPECT_EQ(0, result.get());
        // Two controller walks: the first scan's legacy pass, where the empty interface list adds
        // none, and the rescan the news caused.
        EXPECT_EQ(2, tree_.Count("key c0"));
        EXPECT_EQ(1, events_->UnregisterCount());
    }
    // One timer stop per run, two runs in all.
    EXPECT_EQ(2, ticks_.stops);
}

// Port arrival news leaves the controller walked only once, even with a phone plugged; only Quit
// then ends the run, with 1.
TEST_F(DetectorTest, NewsOfPortsDoesNotRescan) {
    auto thread = std::async(std::launch::async, [&] { return Run({"3"}); });
    ASSERT_TRUE(events_->WaitUntilDrained(5000));
    PlugPhone();
    events_->InjectPortArrival(3);
    ASSERT_TRUE(events_->WaitUntilDrained(5000));
    EXPECT_EQ(1, tree_.Count("key c0"));
    events_->Quit();
    EXPECT_EQ(1, thread.get());
}

TEST_F(DetectorTest, TicksEndTheWaitAtTheTimeOut) {
    // Each expiry is a tick of its own, however many one take brings.
    const std::pair<std::uint64_t, int> cases[] = {{1, 5}, {2, 3}, {7, 1}};
    for (const auto &[perTake, takes] : cases) {
        ticks_.takes = 0;
        events_ = std::make_shared<FakeDeviceEventSource>();
        auto window = Window(5, perTake);
        // DetectorWindowThread runs here to its end, then writes 1 to this eventfd, which is read
        // back below.
        const int done = eventfd(0, EFD_CLOEXEC);
        window->DetectorWindowThread(done);
        std::uint64_t signalled = 0;
        EXPECT_EQ(static_cast<ssize_t>(sizeof(signalled)), read(done, &signalled, sizeof(signalled)));
        EXPECT_EQ(1u, signalled);
        close(done);
        EXPECT_EQ(takes, ticks_.takes) << perTake;
        // ElapsedTicks stays 5 even when the takes brought 6 or 7 ticks.
        EXPECT_EQ(5, window->ElapsedTicks());
        EXPECT_EQ(0, window->TargetFound());
        // At the time-out the window has unregistered but has not stopped its timer.
        EXPECT_TRUE(window->TimerRunning());
        EXPECT_FALSE(window->DeviceRegistered());
        EXPECT_EQ(1, events_->UnregisterCount());
    }
    // Through DetectorMain, one tick per take and a four-second time-out end with 1 and no output.
    EXPECT_EQ(1, Run({"4"}, 1));
    EXPECT_EQ("", out_.Text());
    EXPECT_EQ("", err_.Text());
}

TEST_F(DetectorTest, FailedRegistrationEndsWithOneEvenWithAPhone) {
    struct Case {
        int failFrom;
        bool failStart;
        const char *line;
        int unregisters;
    };
    // Failing from registration 0, or failing Start, is reported as the first registration;
    // failing from registration 1 reports the second and unregisters the first once.
    const Case cases[] = {{0, false, "Register gNotifyDevHandle failed\n", 0},
                          {-1, true, "Register gNotifyDevHandle failed\n", 0},
                          {1, false, "Register gNotifyHubHandle failed\n", 1}};
    PlugPhone();
    for (const auto &c : cases) {
        events_ = std::make_shared<FakeDeviceEventSource>();
        events_->FailRegisterFrom(c.failFrom);
        events_->FailStart(c.failStart);
        Capture err;
        auto window = std::make_unique<DetectorWindow>(
            10, events_, std::make_unique<FakeTickTimer>(ticks_, 0), tree_, err.File());
        EXPECT_EQ(0, window->RegisterUsbNotifications());
        EXPECT_EQ(c.line, err.Text());
        EXPECT_FALSE(window->DeviceRegistered());
        EXPECT_FALSE(window->HubRegistered());
        EXPECT_EQ(c.unregisters, events_->UnregisterCount());

        events_ = std::make_shared<FakeDeviceEventSource>();
        events_->FailRegisterFrom(c.failFrom);
        events_->FailStart(c.failStart);
        tree_.asked.clear();
        Capture out, errMain;
        // The same failure through DetectorMain ends with 1 before any scan or timer start, and
        // prints only to the error stream.
        DetectorSetup setup = Setup(0, false);
        setup.out = out.File();
        setup.err = errMain.File();
        EXPECT_EQ(1, Main(setup, {}));
        EXPECT_EQ(c.line, errMain.Text());
        EXPECT_EQ("", out.Text());
        EXPECT_TRUE(tree_.asked.empty());
        EXPECT_EQ(0, ticks_.starts);
    }
}

TEST_F(DetectorTest, TickTimerThatCannotStartEndsSilently) {
    // Start fails after the first scan has walked c0 once; the run ends with 1 and prints nothing.
    EXPECT_EQ(1, Run({}, 1, true));
    EXPECT_EQ(1, ticks_.starts);
    EXPECT_EQ(1, tree_.Count("key c0"));
    EXPECT_EQ("", out_.Text());
    EXPECT_EQ("", err_.Text());
}

TEST_F(DetectorTest, MainWaitRunningOutStopsAndJoinsTheThread) {
    DetectorSetup setup = Setup(0, false);
    // The timer never ticks and the time-out is 200 seconds, so only the 100 ms done wait running
    // out can end the run. It must quit the source, stop the timer and unregister, once each.
    setup.doneWait = 100ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, Main(setup, {"200"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(1, events_->QuitCount());
    EXPECT_EQ(1, ticks_.stops);
    EXPECT_EQ(1, events_->UnregisterCount());
}

TEST_F(DetectorTest, MainThreadSetupFailures) {
    PlugPhone();
    DetectorSetup noEvent = Setup(0, false);
    // A done event of -1 ends with 1 and a line on the out stream.
    noEvent.makeDoneEvent = [] { return -1; };
    EXPECT_EQ(1, Main(noEvent, {}));
    EXPECT_EQ("\n Fialed to create event.\n", out_.Text());

    Capture out;
    DetectorSetup noThread = Setup(0, false);
    noThread.out = out.File();
    // A thread start that throws std::system_error ends with 1 and a line on out; no scan runs,
    // although the phone is plugged.
    noThread.startThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    EXPECT_EQ(1, Main(noThread, {}));
    EXPECT_EQ("\n Fialed to create Thread.\n", out.Text());
    EXPECT_EQ("", err_.Text());
    EXPECT_TRUE(tree_.asked.empty());
}

} // namespace
