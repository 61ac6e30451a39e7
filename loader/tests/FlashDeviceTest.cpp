// The boot-ROM stage of a flashing job against the simulated boot ROM: the
// exact reports the station receives for each route, the error families,
// and stopping a job whose phone went silent.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

#include "LoaderFixture.h"
#include "kestrant/FlashDevice.h"
#include "kestrant/TestHooks.h"
#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"

namespace {

using kestrant_test::AsVector;
using kestrant_test::Bytes;
using kestrant_test::ComSetting;
using kestrant_test::RecordingSink;
using Descriptor = ImageInfo::Descriptor;
using Field = Descriptor::Field;
using Events = std::vector<std::string>;
using V1 = vrdn::phonesim::BootRomV1Phone;
using V2 = vrdn::phonesim::BootRomV2Phone;

// Each test builds a FlashDevice job from the fixture's images and gives it a loader that
// LoaderManager made for kPort. It starts the job's worker with Create and waits on the started
// and finished events. The mode word from Mode picks the route, and the simulated boot ROM on the
// pty keeps what it received. The sink's events, "S" states and "E" errors, are compared exactly.
// LoaderCount, fed by the library's seam, shows whether the job released its loader once it ended.
constexpr int kPort = 2;
constexpr uint32_t kPreloaderAt = 0x8000;
constexpr uint32_t kDriverAt = 0x200000;
constexpr uint32_t kUBootAt = 0x300000;
constexpr uint32_t kWaitMs = 10000;

// Other descriptor fields stay zero from value-initialisation; the start stays text here and
// ImageInfo turns it into an address.
Descriptor Entry(const std::string &name, const std::string &file, const std::string &start) {
    Descriptor d{};
    d.SetField(Field::Name, name);
    d.SetField(Field::File, file);
    d.SetField(Field::StartAddress, start);
    return d;
}

// Packs the mode word: type from bit 24, nibble from bit 12, a fixed 0x300 and kind in the low
// bits. Mode(3, 1) gives 0x03001301, and Mode(0, 1) equals the 0x00001301 used below.
unsigned long Mode(unsigned type, unsigned nibble, unsigned kind = 1) {
    return (static_cast<unsigned long>(type) << 24) | (nibble << 12) | 0x300 | kind;
}

class FlashDeviceTest : public kestrant_test::LoaderTest {
protected:
    FlashDeviceTest() {
        // Each image is filled with its own byte value, 1 to 4, so an image found in the phone's
        // memory shows which file it came from. The driver is 0x10001 bytes, one past 0x10000.
        preloader_ = Bytes(1000, 1);
        driver_ = Bytes(0x10001, 2);
        uboot_ = Bytes(3000, 3);
        otp_ = Bytes(64, 4);
        // The three boot-ROM entries that the single-image routes look up by name, at
        // kPreloaderAt, kDriverAt and kUBootAt.
        images_.BootRomList() = {Entry("preflash_abi", WriteFile("abi.bin", preloader_), "0x8000"),
                                 Entry("preflash_loader", WriteFile("loader.bin", driver_), "0x200000"),
                                 Entry("preflash_u-boot", WriteFile("uboot.bin", uboot_), "0x300000")};
        images_.SetOTPImage(WriteFile("otp.bin", otp_));
        images_.SetBootMode(1);
    }

    // Runs one job to its end and returns what the sink received.
    Events Run(unsigned long mode) {
        // The loader is created before the job and handed over through m_pLoader.
        LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, mode);
        FlashDevice job(&sink_, logger_, images_, mode);
        job.m_pLoader = loader;
        job.Create(0);
        // If the worker never starts within kWaitMs, started_ stays false and the finished event
        // is not awaited. The events returned are then whatever arrived.
        started_ = job.m_hStartedEvent->WaitFor(kWaitMs);
        if (started_) {
            EXPECT_TRUE(job.m_hFinishedEvent->WaitFor(kWaitMs));
        }
        return sink_.Events();
    }

    // A version-1 or version-2 boot ROM on the job's port; memory is what it holds.
    vrdn::phonesim::PtyTransport &BootRom(bool v2, std::shared_ptr<vrdn::phonesim::BootRomMemory> &memory) {
        if (v2) {
            auto phone = std::make_shared<V2>();
            memory = phone->Memory();
            return Phone(kPort, phone);
        }
        auto phone = std::make_shared<V1>();
        memory = phone->Memory();
        return Phone(kPort, phone);
    }

    ImageInfo images_;
    RecordingSink sink_;
    std::string preloader_, driver_, uboot_, otp_;
    bool started_ = false;
};

TEST_F(FlashDeviceTest, PreloaderAndFlashDriverFromOneJob) {
    auto phone = std::make_shared<V1>();
    vrdn::phonesim::PtyTransport &pty = Phone(kPort, phone);
    LoaderBase *loader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, 0x00001301);
    FlashDevice job(&sink_, logger_, images_, 0x00001301);
    job.m_pLoader = loader;
    job.Create(0);
    // The first check looks without waiting; the second waits up to kWaitMs only if the event is
    // not yet set.
    EXPECT_TRUE(job.m_hStartedEvent->WaitFor(0) || job.m_hStartedEvent->WaitFor(kWaitMs));
    ASSERT_TRUE(job.m_hFinishedEvent->WaitFor(kWaitMs));
    // Three state reports then the final S6, all for kPort, with both the preloader and the flash
    // driver in the phone's memory.
    EXPECT_EQ(sink_.Events(), (Events{"S2", "S2", "S2", "S6"}));
    EXPECT_EQ(sink_.Ports(), (std::vector<unsigned>(4, kPort)));
    EXPECT_EQ(phone->Memory()->ImageAt(kPreloaderAt), AsVector(preloader_));
    EXPECT_EQ(phone->Memory()->ImageAt(kDriverAt), AsVector(driver_));
    EXPECT_TRUE(pty.Record().Violations().empty());
    // After the job ends it has released its loader and cleared its own pointer.
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
    EXPECT_EQ(job.m_pLoader.Get(), nullptr);
}

struct RouteCase {
    const char *label;
    unsigned long mode;
    bool otp;
    int bootMode;
    int listSize; // version-2 list entries (0: version 1)
    Events expected;
    std::vector<uint32_t> loaded; // addresses the phone holds afterwards
};

class StageRouteTest : public FlashDeviceTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(StageRouteTest, ReportsExactly) {
    const RouteCase &c = GetParam();
    images_.DoOTP(c.otp);
    images_.SetBootMode(c.bootMode);
    std::shared_ptr<vrdn::phonesim::BootRomMemory> memory;
    // A list replaces the three fixed entries. Entry i goes to 0x1000*(i+1) with 500+i bytes of
    // value i, so three entries land at 0x1000, 0x2000 and 0x3000. Only three names exist, so
    // listSize stays at most 3.
    if (c.listSize > 0) {
        const char *names[] = {"preflash_abi", "preflash_loader", "preflash_dsp"};
        images_.BootRomList().clear();
        for (int i = 0; i < c.listSize; ++i) {
            const uint32_t address = 0x1000u * (i + 1);
            char start[16];
            std::snprintf(start, sizeof start, "0x%x", address);
            images_.BootRomList().push_back(
                Entry(names[i], WriteFile("list" + std::to_string(i), Bytes(500 + i, i)), start));
        }
        // The profile's own "loader" partition stands in for the list's loader outside boot mode 3.
        Descriptor tk = Entry("loader", WriteFile("tk.bin", "TK-LOADER"), "");
        images_.Parser().partitions = {tk};
    }
    // A list needs the version-2 boot ROM; otherwise the version-1 one answers.
    vrdn::phonesim::PtyTransport &pty = BootRom(c.listSize > 0, memory);
    EXPECT_EQ(Run(c.mode), c.expected) << c.label;
    EXPECT_TRUE(pty.Record().Violations().empty());
    EXPECT_EQ(memory->Addresses(), c.loaded) << c.label;
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
}

// Instances are named by index, and the "otp" routes leave their image at address 0. "nothing to
// load" and "u-boot in boot mode 3" share the mode word Mode(0, 6). In boot mode 1 the job reports
// S0 and loads nothing. In boot mode 3 it loads u-boot and reports S7.
INSTANTIATE_TEST_SUITE_P(
    Routes, StageRouteTest,
    ::testing::Values(
        RouteCase{"otp, device type 2", Mode(2, 1), true, 1, 0, {"S2", "S2", "S4"}, {0}},
        RouteCase{"otp, device type 1", Mode(1, 1), true, 1, 0, {"S2", "S2", "S8"}, {0}},
        RouteCase{"preloader, device type 1", Mode(1, 1), false, 1, 0, {"S2", "S2", "S5"}, {kPreloaderAt}},
        RouteCase{"preloader then driver",
                  Mode(3, 1),
                  false,
                  1,
                  0,
                  {"S2", "S2", "S2", "S6"},
                  {kPreloaderAt, kDriverAt}},
        RouteCase{
            "preloader, otp, device type 2", Mode(2, 4), true, 1, 0, {"S2", "S2", "S8"}, {kPreloaderAt}},
        RouteCase{"flash driver alone", Mode(0, 5), false, 1, 0, {"S2", "S2", "S6"}, {kDriverAt}},
        RouteCase{"u-boot in boot mode 3", Mode(0, 6), false, 3, 0, {"S2", "S2", "S7"}, {kUBootAt}},
        RouteCase{"nothing to load", Mode(0, 6), false, 1, 0, {"S2", "S0"}, {}},
        RouteCase{"list of one", Mode(4, 1), false, 1, 1, {"S2", "S2", "S6"}, {0x1000}},
        RouteCase{"list of three", Mode(4, 1), false, 1, 3, {"S2", "S2", "S6"}, {0x1000, 0x2000, 0x3000}},
        RouteCase{"list of three, boot mode 3",
                  Mode(4, 1),
                  false,
                  3,
                  3,
                  {"S2", "S2", "S7"},
                  {0x1000, 0x2000, 0x3000}}),
    [](const auto &info) { return std::to_string(info.index); });

// Outside boot mode 3 the list's "preflash_loader" file is passed over. The profile's "loader"
// partition, found by name among other partitions, is what lands at 0x2000. The version-2 phone's
// notes must hold both commands checked below.
TEST_F(FlashDeviceTest, ListLoaderEntryComesFromTheProfileOutsideBootMode3) {
    images_.BootRomList() = {Entry("preflash_abi", WriteFile("l0", "ABI"), "0x1000"),
                             Entry("preflash_loader", WriteFile("l1", "LIST-LOADER"), "0x2000")};
    images_.Parser().partitions = {Entry("system", "system.img", ""),
                                   Entry("loader", WriteFile("tk", "TK"), "")};
    auto phone = std::make_shared<V2>();
    vrdn::phonesim::PtyTransport &pty = Phone(kPort, phone);
    EXPECT_EQ(Run(Mode(4, 1)), (Events{"S2", "S2", "S6"}));
    EXPECT_EQ(phone->Memory()->ImageAt(0x2000), AsVector("TK"));
    const auto notes = pty.Record().Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "boot ROM v2: command 0x5a000000"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "boot ROM v2: command 0x5a000002"), notes.end());
}

TEST_F(FlashDeviceTest, UBootRunsOnAFlashLoaderProtocolLoader) {
    auto phone = std::make_shared<V1>();
    Phone(kPort, phone);
    // Boot mode 3 is what lets the u-boot step run; the mode word below is 0x00006331.
    images_.SetBootMode(3);
    // Nibble 6: the loader manager creates the flash-loader protocol loader.
    EXPECT_EQ(Run(Mode(0, 6) | 0x30), (Events{"S2", "S2", "S7"}));
    EXPECT_EQ(phone->Memory()->ImageAt(kUBootAt), AsVector(uboot_));
}

struct ErrorCase {
    const char *label;
    unsigned long mode;
    bool otp;
    int bootMode;
    V1::Behaviour behaviour;
    // noPhone leaves kPort without a simulated phone; missingFile points the OTP image at a file
    // that does not exist.
    bool noPhone;
    bool missingFile;
    Events expected;
};

// A version-1 phone whose answer to the address step is the given byte.
V1::Behaviour Refusing(uint8_t answer) {
    V1::Behaviour b;
    b.addressAnswer = answer;
    return b;
}

class StageErrorTest : public FlashDeviceTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each failure is reported once with its code and then S9 twice. A missing port fails after one
// S2, before the second.
TEST_P(StageErrorTest, ReportsTheFamilyThenFailsTwice) {
    const ErrorCase &c = GetParam();
    images_.DoOTP(c.otp);
    images_.SetBootMode(c.bootMode);
    if (c.missingFile) {
        images_.SetOTPImage((dir_ / "missing.bin").string());
    }
    if (!c.noPhone) {
        Phone(kPort, std::make_shared<V1>(c.behaviour));
    }
    EXPECT_EQ(Run(c.mode), c.expected) << c.label;
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
}

// Codes group by step here: E505 for OTP, E11xx for the preloader, E12xx for the flash driver,
// E13xx for u-boot.
INSTANTIATE_TEST_SUITE_P(
    Errors, StageErrorTest,
    ::testing::Values(
        ErrorCase{"port not ready", Mode(0, 1), false, 1, {}, true, false, {"S2", "E1", "S9", "S9"}},
        ErrorCase{"otp", Mode(2, 1), true, 1, {}, false, true, {"S2", "S2", "E505", "S9", "S9"}},
        ErrorCase{"preloader",
                  Mode(1, 1),
                  false,
                  1,
                  Refusing(0x2B),
                  false,
                  false,
                  {"S2", "S2", "E1104", "S9", "S9"}},
        ErrorCase{"flash driver",
                  Mode(0, 5),
                  false,
                  1,
                  Refusing(0x2C),
                  false,
                  false,
                  {"S2", "S2", "E120d", "S9", "S9"}},
        ErrorCase{
            "u-boot", Mode(0, 6), false, 3, Refusing(0x28), false, false, {"S2", "S2", "E130a", "S9", "S9"}}),
    [](const auto &info) { return std::to_string(info.index); });

TEST_F(FlashDeviceTest, ListEntryFailureUsesItsOwnFamily) {
    // A list entry whose file is missing fails with E1005, in the same E10xx family as the list's
    // bad-address case.
    images_.BootRomList() = {Entry("preflash_abi", (dir_ / "missing").string(), "0x1000")};
    Phone(kPort, std::make_shared<V2>());
    EXPECT_EQ(Run(Mode(4, 1)), (Events{"S2", "S2", "E1005", "S9", "S9"}));
}

TEST_F(FlashDeviceTest, ListLoaderFailureUsesTheDriverFamily) {
    // The list's loader takes its file from the profile's "loader" partition, which is missing, so
    // the failure carries the flash driver's E12xx family.
    images_.BootRomList() = {Entry("preflash_loader", WriteFile("l", "x"), "0x1000")};
    images_.Parser().partitions = {Entry("loader", (dir_ / "missing").string(), "")};
    Phone(kPort, std::make_shared<V2>());
    EXPECT_EQ(Run(Mode(4, 1)), (Events{"S2", "S2", "E1205", "S9", "S9"}));
}

// A load address that names no number is refused before the phone is even
// woken: the step's bad-address code, never a download at address 0.
struct NoAddressCase {
    const char *label;
    unsigned long mode;
    int bootMode;
    bool list;
    const char *entry; // the entry whose start is the text
    Events expected;
};

class NoAddressTest : public FlashDeviceTest,
                      public ::testing::WithParamInterface<std::tuple<NoAddressCase, const char *>> {};

TEST_P(NoAddressTest, NothingIsSentAndTheSlotFails) {
    // Four cases combine with five texts, twenty instances in all; text is the start put on the
    // tested entry.
    const auto &[c, text] = GetParam();
    images_.SetBootMode(c.bootMode);
    // The list case replaces the list with a bad "preflash_abi" and a valid "preflash_dsp". The
    // other cases change only the entry named c.entry and keep the fixture's addresses for the
    // rest.
    if (c.list) {
        images_.BootRomList() = {Entry("preflash_abi", WriteFile("l0", "ABI"), text),
                                 Entry("preflash_dsp", WriteFile("l1", "DSP"), "0x2000")};
    } else {
        for (Descriptor &entry : images_.BootRomList()) {
            if (std::string(entry.name) == c.entry) {
                entry.SetField(Field::StartAddress, text);
            }
        }
    }
    std::shared_ptr<vrdn::phonesim::BootRomMemory> memory;
    const vrdn::phonesim::PtyTransport &pty = BootRom(c.list, memory);
    EXPECT_EQ(Run(c.mode), c.expected) << c.label;
    // Not one byte reached the pty and nothing was loaded, and the refusal is logged exactly once
    // with the offending text.
    EXPECT_EQ(pty.BytesReceived(), 0u) << c.label;
    EXPECT_TRUE(memory->Addresses().empty()) << c.label;
    EXPECT_EQ(LogLinesWith("[Port2]FlashDevice->Invalid number " + std::string(text) + " in the profile."),
              1u);
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NoAddressTest,
    ::testing::Combine(
        ::testing::Values(
            NoAddressCase{
                "preloader", Mode(1, 1), 1, false, "preflash_abi", {"S2", "S2", "E1104", "S9", "S9"}},
            NoAddressCase{
                "flash driver", Mode(0, 5), 1, false, "preflash_loader", {"S2", "S2", "E1204", "S9", "S9"}},
            NoAddressCase{
                "u-boot", Mode(0, 6), 3, false, "preflash_u-boot", {"S2", "S2", "E1304", "S9", "S9"}},
            NoAddressCase{"list", Mode(4, 1), 1, true, "preflash_abi", {"S2", "S2", "E1004", "S9", "S9"}}),
        ::testing::Values("-0x00200000", "0x12g4", "zz", "0x10000000000000000", "")),
    [](const auto &info) { return std::to_string(info.index); });

TEST_F(FlashDeviceTest, ModeWordsThatNameNoJobNeverStart) {
    // Words outside the known routes: device type 5, nibble 2 with type 4, and nibbles 3 and 7.
    // Such a job has no sink from construction on, and Create starts nothing.
    for (unsigned long mode : {Mode(5, 1), Mode(4, 2), Mode(0, 3), Mode(0, 7)}) {
        RecordingSink sink;
        FlashDevice job(&sink, logger_, images_, mode);
        EXPECT_EQ(job.GetSink(), nullptr) << std::hex << mode;
        job.m_pLoader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, Mode(0, 1));
        job.Create(0);
        EXPECT_FALSE(job.m_hStartedEvent->WaitFor(200)) << std::hex << mode;
        EXPECT_TRUE(sink.Events().empty());
        // The loader the station gave it stays with the station.
        EXPECT_EQ(kestrant::testing::LoaderCount(), 1u);
        // Frees the loader left over so each pass begins from a count of zero.
        LoaderManager::ReleaseAllLoaders();
    }
}

TEST_F(FlashDeviceTest, DecodesTheModeWord) {
    struct Case {
        unsigned long mode;
        bool otp;
        bool bootRom, preAbi, loadOtp, v2, runs;
    };
    // Type 4 with nibble 1 is version 2, with nibble 2 it never runs. With OTP on, kind 1 or 4
    // loads OTP images while kind 2 does not. Nibble 4 with OTP counts as boot ROM, nibble 5
    // without OTP as pre-ABI. Type 5 does not run.
    const Case cases[] = {
        {Mode(4, 1), false, false, false, false, true, true},
        {Mode(4, 6), false, false, false, false, false, true},
        {Mode(4, 2), false, false, false, false, false, false},
        {Mode(1, 1, 1), true, false, false, true, false, true},
        {Mode(1, 1, 4), true, false, false, true, false, true},
        {Mode(1, 1, 2), true, false, false, false, false, true},
        {Mode(1, 4), true, true, false, false, false, true},
        {Mode(1, 5), false, false, true, false, false, true},
        {Mode(5, 1), false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        // OTP is set on the images before each job is built from them.
        images_.DoOTP(c.otp);
        FlashDevice job(&sink_, logger_, images_, c.mode);
        EXPECT_EQ(job.InBootRom(), c.bootRom) << std::hex << c.mode;
        EXPECT_EQ(job.InPreAbi(), c.preAbi) << std::hex << c.mode;
        EXPECT_EQ(job.LoadOtpImages(), c.loadOtp) << std::hex << c.mode;
        EXPECT_EQ(job.BootRomV2(), c.v2) << std::hex << c.mode;
        EXPECT_EQ(job.GetSink() != nullptr, c.runs) << std::hex << c.mode;
    }
}

TEST_F(FlashDeviceTest, CreateTwiceStartsOneThreadAndSuspendedWaitsForResume) {
    Phone(kPort, std::make_shared<V1>());
    images_.SetBootMode(1);
    FlashDevice job(&sink_, logger_, images_, Mode(0, 6));
    job.m_pLoader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, Mode(0, 6));
    job.Create(0x4); // the suspended creation flag
    std::thread *first = job.m_pThread.get();
    // A second Create keeps the first thread object.
    job.Create(0);
    EXPECT_EQ(job.m_pThread.get(), first);
    // Suspended from its creation, the worker leaves the started event unset for 100 ms, and
    // Resume lets it run.
    job.Suspend();
    EXPECT_FALSE(job.m_hStartedEvent->WaitFor(100));
    job.Resume();
    EXPECT_TRUE(job.m_hStartedEvent->WaitFor(kWaitMs));
    EXPECT_TRUE(job.m_hFinishedEvent->WaitFor(kWaitMs));
    // Boot mode 1 with Mode(0, 6) is the "nothing to load" route: S2 then S0.
    EXPECT_EQ(sink_.Events(), (Events{"S2", "S0"}));
}

// A sink that holds the worker in its first report until released.
class BlockingSink : public IJobEventSink {
public:
    // Errors are dropped; only state reports block.
    void OnDeviceError(unsigned, unsigned long) override {}
    void OnDeviceState(unsigned, int) override {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        // The one condition variable serves both waiters, so each waits on its own flag.
        changed_.wait(lock, [this] { return released_; });
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void Release() {
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

TEST_F(FlashDeviceTest, DestroyLeavesAStuckWorkerWhichEndsByItself) {
    vrdn::phonesim::PtyTransport &pty = Phone(kPort, std::make_shared<V1>());
    pty.SetSilent(true);
    // Port kPort + 1 is registered with nullptr for the other thread's loader, while the silent
    // phone keeps this job from finishing.
    Phone(kPort + 1, nullptr);
    BlockingSink sink;
    auto job = std::make_unique<FlashDevice>(&sink, logger_, images_, Mode(0, 1));
    job->m_pLoader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, Mode(0, 1));
    job->Create(0);
    ASSERT_TRUE(job->m_hStartedEvent->WaitFor(kWaitMs));
    // From here the worker sits inside the sink's first report.
    sink.WaitEntered();
    // Kept as a shared_ptr so the kill event can still be read after the job is gone.
    std::shared_ptr<AutoResetEvent> kill = job->m_hKillEvent;

    // Meanwhile another port gets its loader: Destroy holds no library lock.
    std::atomic<bool> otherDone{false};
    std::thread other([&] {
        LoaderManager::GetVrdnKestrant(ComSetting(kPort + 1), logger_, Mode(0, 1));
        otherDone = true;
    });
    // Destroy must return within the limit while the worker is still stuck in the sink, not wait
    // for it to finish.
    const auto before = std::chrono::steady_clock::now();
    job.reset(); // the destructor stops the worker
    const auto took = std::chrono::steady_clock::now() - before;
    other.join();
    EXPECT_TRUE(otherDone);
    EXPECT_LT(took, std::chrono::milliseconds(3000)); // the longest wait for a worker
    EXPECT_TRUE(kill->WaitFor(0));

    sink.Release(); // the detached worker goes on, sees the stop and releases its loader
    // Polls up to 500 times 10 ms, about 5 s, for the detached worker to release its loader.
    for (int i = 0; i < 500 && kestrant::testing::LoaderCount() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(kestrant::testing::LoaderCount(), 1u); // only the other port's loader is left
}

TEST_F(FlashDeviceTest, DestroyStopsAWorkerWaitingOnASilentPhone) {
    vrdn::phonesim::PtyTransport &pty = Phone(kPort, std::make_shared<V1>());
    pty.SetSilent(true);
    auto job = std::make_unique<FlashDevice>(&sink_, logger_, images_, Mode(0, 1));
    job->m_pLoader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, Mode(0, 1));
    job->Create(0);
    ASSERT_TRUE(job->m_hStartedEvent->WaitFor(kWaitMs));
    ASSERT_TRUE(pty.Record().WaitForBytes(1, std::chrono::milliseconds(kWaitMs))); // it is waking the phone
    // Destroying the job while its worker waits on the silent phone must end that wait, after
    // which the loader count falls to 0.
    job.reset();
    for (int i = 0; i < 500 && kestrant::testing::LoaderCount() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
}

// A sink whose receiver fails: the job ends failed and still releases its loader.
class ThrowingSink : public IJobEventSink {
public:
    void OnDeviceError(unsigned, unsigned long) override {}
    // Every state report throws, so the first report ends the stage.
    void OnDeviceState(unsigned, int) override { throw std::runtime_error("receiver gone"); }
};

TEST_F(FlashDeviceTest, ExceptionInTheStageEndsTheJob) {
    Phone(kPort, std::make_shared<V1>());
    ThrowingSink sink;
    FlashDevice job(&sink, logger_, images_, Mode(0, 1));
    job.m_pLoader = LoaderManager::GetVrdnKestrant(ComSetting(kPort), logger_, Mode(0, 1));
    job.Create(0);
    ASSERT_TRUE(job.m_hStartedEvent->WaitFor(kWaitMs));
    EXPECT_TRUE(job.m_hFinishedEvent->WaitFor(kWaitMs));
    EXPECT_EQ(kestrant::testing::LoaderCount(), 0u);
    // Logged while the job still holds its loader: with the loader's port.
    EXPECT_EQ(LogLinesWith("[Port2]FlashDevice->Catch thread dead"), 1u);
    // The same line must not appear without a port.
    EXPECT_EQ(LogLinesWith("[PortNA]FlashDevice->Catch thread dead"), 0u);
}

} // namespace
