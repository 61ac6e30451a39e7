/*
 * Tests JobStarter with real worker threads, fake loaders and a fake stage, on slot 3 (port 14).
 * The timeout divisor shortens the starter's fixed waits, and Give builds a slot's mode word the
 * way a boot-ROM report would. Events reach the station through a RecordingSink wrapped around a
 * DirectSink, so the tests can check both the recorded events and the slot state the workers
 * leave. The fixture's destructor releases any blocked stage step before stopping every job, then
 * restores the divisor for later tests.
 */
#include <gtest/gtest.h>

#include "tarrowin/CallbackTable.h"
#include "tarrowin/DirectSink.h"
#include "tarrowin/Station.h"
#include "tarrowin_fakes/FakeLoaderSource.h"
#include "tarrowin_fakes/FakeStage.h"
#include "tarrowin_fakes/RecordingSink.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/RecordingLogger.h"

#include <thread>

namespace tarrowin {
namespace {

constexpr uint32_t kDivisor = 100; // the 3000 ms waits take 30 ms
constexpr int kSlot = 3;
constexpr int kPort = 14;
const std::string kFatal = "[Port14]Tarrowin->Failed to create a handler for the Kestrant.";

class JobStarterTest : public ::testing::Test {
protected:
    JobStarterTest() {
        vrdn::platform::testing::SetTimeoutDivisor(kDivisor);
        station.SetSink(&sink);
        for (int slot = 0; slot < Station::kSlotCount; ++slot) {
            station.SlotAt(slot).Configure(11 + slot);
        }
    }
    static StationContext &Context(StationContext &context, ILogger *logger) {
        context.logger = logger;
        context.time = TimeScale(kDivisor);
        return context;
    }
    // The slot in state with word as its mode word, given the way a boot-ROM
    // report gives it (word carries the event 0x300 and its state nibble).
    void Give(int state, uint32_t word, int slotIndex = kSlot) {
        tarrowin::Slot &slot = station.SlotAt(slotIndex);
        // For 0x02001334 the slot goes to state 1 and then sees event 0x02000334, so the stored
        // word gets 1 back in bits 12 to 15.
        slot.OnJobState(static_cast<int>((word >> 12) & 0xF));
        slot.OnDeviceEvent(static_cast<int>(word & ~0xF000u), 1);
        slot.OnJobState(state);
    }
    // A boot-ROM worker on a fake loader fails at once at its port check.
    void FailBootRomPorts() {
        loaders.prepare = [](fakes::FakeLoader &loader) { loader.SetPortAnswers({1}); };
    }
    ~JobStarterTest() override {
        // Releasing first lets any step blocked in the fake stage return, so StopAllJobs can end
        // every thread within its limit.
        stage.release = true;
        station.Jobs().StopAllJobs(10000);
        vrdn::platform::testing::SetTimeoutDivisor(1);
    }
    tarrowin::Slot &Slot() { return station.SlotAt(kSlot); }
    // Polls every 5 ms, up to limitMs, because the workers change the slot's state from their own
    // threads.
    bool WaitForState(int state, int limitMs = 5000) {
        for (int waited = 0; waited < limitMs; waited += 5) {
            if (Slot().State() == state) {
                return true;
            }
            vrdn::platform::SleepMs(5);
        }
        return false;
    }

    fakes::FakeLoaderSource loaders;
    fakes::FakeStage stage;
    vrdn::testing::RecordingLogger logger;
    StationContext context;
    Station station{Context(context, &logger), Station::Sources{&loaders, &stage, nullptr}};
    DirectSink direct{station};
    // The recording sink passes each event on to direct, which hands it to the station, so slot
    // states change as in the real flow.
    fakes::RecordingSink sink{&direct};
    JobStarter &starter = station.Jobs();
};

TEST_F(JobStarterTest, NoLoaderFailsTheSlot) {
    for (auto answer : {fakes::FakeLoaderSource::Answer::Throw, fakes::FakeLoaderSource::Answer::Null}) {
        for (bool bootRom : {true, false}) {
            logger.Clear();
            loaders.answer = answer;
            Give(1, bootRom ? 0x1301 : 0x6301);
            // Both loader failures, on both the boot-ROM and the partition start, fail the slot,
            // log the fatal line and leave no job.
            bootRom ? starter.InitDownloadModeThreads(kSlot) : starter.LaunchDownload(kSlot);
            EXPECT_EQ(Slot().State(), PortState::Failed);
            EXPECT_TRUE(logger.Has(Severity::Fatal, kFatal));
            EXPECT_EQ(starter.Job(kSlot), nullptr) << "and the starter is free again";
        }
    }
}

TEST_F(JobStarterTest, ABootRomJobTakesTheSlotsWord) {
    FailBootRomPorts();
    station.SetTotalBytes(1000);
    // The word's OTP nibble is 3. The earlier progress of 777 bytes must be reset to 0 by the
    // boot-ROM job.
    Give(1, 0x02001334);
    Slot().OnProgress(777, 1000);
    Slot().OnJobState(1);
    starter.InitDownloadModeThreads(kSlot);
    ASSERT_EQ(loaders.requests.size(), 1u);
    EXPECT_EQ(loaders.requests[0].port, kPort);
    EXPECT_EQ(loaders.requests[0].kind, 4);
    EXPECT_EQ(loaders.requests[0].modeWord, 0x02001334u);
    EXPECT_TRUE(Slot().Otp()) << "OTP state 3 in the word";
    EXPECT_EQ(Slot().ByteCounter(), 0u);
    EXPECT_EQ(Slot().Percent(), 0);
    EXPECT_EQ(loaders.loaders[0]->GetUpdateProgressEventHandler(),
              static_cast<UpdateProgressEventHandler>(&CallbackTable::UpdateProgress));
    ASSERT_NE(starter.Job(kSlot), nullptr);
    EXPECT_EQ(starter.Job(kSlot)->Job().GetMode(), 0x02001334u);
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->begin InitDownloadModeThreads thread3"));
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->finish InitDownloadModeThreads thread3"));
    // The worker reports through the station's sink: working, then its failure.
    EXPECT_TRUE(WaitForState(PortState::Failed));
    EXPECT_EQ(sink.Events(kPort).front(), "S2");

    // Another OTP state clears the flag at the next boot-ROM job.
    Give(5, 0x5321);
    starter.InitDownloadModeThreads(kSlot);
    EXPECT_FALSE(Slot().Otp());
}

TEST_F(JobStarterTest, AJobThatNeverStartsGivesItsLoaderBack) {
    FailBootRomPorts();
    Give(1, 0x05001301); // device type 5: the job never runs
    starter.InitDownloadModeThreads(kSlot);
    EXPECT_EQ(Slot().State(), PortState::Failed);
    EXPECT_TRUE(logger.Has(Severity::Fatal, kFatal));
    ASSERT_EQ(loaders.loaders.size(), 1u);
    EXPECT_TRUE(loaders.WasReleased(loaders.loaders[0].get()));
    ASSERT_NE(starter.Job(kSlot), nullptr) << "the job stays the slot's job";
    EXPECT_EQ(starter.Job(kSlot)->Job().m_pLoader.Get(), nullptr);
}

TEST_F(JobStarterTest, WaitingForABootRomJobBlocksNoOtherSlot) {
    // With scale 1, slot 3's start waits the full 3000 ms while slot 0's job runs.
    context.time = TimeScale(1); // the whole 3000 ms wait
    Give(1, 0x05001301);         // device type 5: the job never runs
    std::thread waiting([this] { starter.InitDownloadModeThreads(kSlot); });
    while (starter.Job(kSlot) == nullptr) {
        vrdn::platform::SleepMs(1);
    }
    // Another slot's partition stage runs to its end meanwhile.
    Give(6, 0x6301, 0);
    starter.LaunchDownload(0);
    EXPECT_TRUE(starter.Job(0)->WaitEnded(5000));
    EXPECT_EQ(station.SlotAt(0).State(), PortState::Done);
    // Slot 0 finished before slot 3 logged its fatal line, so slot 0's start did not wait behind
    // slot 3's.
    EXPECT_FALSE(logger.Has(Severity::Fatal, kFatal)) << "the boot-ROM wait was over first";
    waiting.join();
    EXPECT_EQ(Slot().State(), PortState::Failed);
}

TEST_F(JobStarterTest, APartitionJobKeepsTheCounterAndFlag) {
    station.SetTotalBytes(1000000);
    // A boot-ROM word with OTP nibble 3 sets the flag, and 1234 bytes are counted. The later
    // partition job must keep both.
    Give(1, 0x1331);
    Slot().BootRomJobCreated();
    Slot().OnProgress(1234, 1000000);
    Give(6, 0x6301);
    starter.LaunchDownload(kSlot);
    EXPECT_TRUE(WaitForState(PortState::Done));
    EXPECT_EQ(Slot().ByteCounter(), 1234u);
    EXPECT_TRUE(Slot().Otp());
    EXPECT_EQ(sink.Events(kPort), (std::vector<std::string>{"S2", "S8"}));
    ASSERT_TRUE(starter.Job(kSlot)->WaitEnded(5000));
    EXPECT_TRUE(loaders.WasReleased(loaders.loaders[0].get()));
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->begin LaunchDownload thread3"));
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->finish LaunchDownload thread3"));
}

TEST_F(JobStarterTest, AJobStillRunningAfterTheWaitIsRetiredNotFreed) {
    // The first job blocks once in Upload and ignores the interrupt, so its thread is still
    // running when the slot starts again.
    stage.blocking = "Upload";
    stage.blockBudget = 1;
    stage.ignoreInterrupt = true;
    Give(6, 0x6301);
    starter.LaunchDownload(kSlot);
    while (stage.blocked.load() == 0) {
        vrdn::platform::SleepMs(1);
    }
    fakes::FakeLoader *first = loaders.loaders[0].get();

    // A second start on the busy slot interrupts the first job. It retires the job instead of
    // freeing it, because the thread is still running.
    starter.LaunchDownload(kSlot);
    EXPECT_TRUE(first->Interrupted());
    ASSERT_EQ(starter.Retired().size(), 1u) << "the old job was freed under its thread";
    EXPECT_TRUE(WaitForState(PortState::Done)) << "the new job runs";

    stage.release = true;
    ASSERT_TRUE(starter.Retired()[0]->WaitEnded(5000));
    EXPECT_TRUE(loaders.WasReleased(first));
    // The old thread's failure came after its stop and never reached the slot.
    EXPECT_EQ(sink.Events(kPort), (std::vector<std::string>{"S2", "S2", "S8"}));
    EXPECT_EQ(Slot().State(), PortState::Done);

    // The next creation frees it.
    Slot().OnJobState(6);
    // The retired job has ended by now, so this creation frees it.
    starter.LaunchDownload(kSlot);
    EXPECT_TRUE(starter.Retired().empty());
}

TEST_F(JobStarterTest, StopAllJobsEndsNineBlockedTransfers) {
    stage.blocking = "FileEx";
    // All nine slots block in FileEx before the stop.
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        Give(6, 0x6301, slot);
        starter.LaunchDownload(slot);
    }
    while (stage.blocked.load() < Station::kSlotCount) {
        vrdn::platform::SleepMs(1);
    }
    // Stopped jobs report nothing, so each slot stays Working. All nine loaders are released and
    // every job slot is empty.
    EXPECT_TRUE(starter.StopAllJobs(10000));
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        EXPECT_EQ(starter.Job(slot), nullptr);
        EXPECT_EQ(station.SlotAt(slot).State(), PortState::Working) << "a stopped job reported";
    }
    EXPECT_EQ(loaders.ReleasedCount(), 9u);
}

} // namespace
} // namespace tarrowin
