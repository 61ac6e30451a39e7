#include <gtest/gtest.h>

#include "tarrowin/DirectSink.h"
#include "tarrowin/JobStarter.h"
#include "tarrowin/Progress.h"
#include "tarrowin_fakes/FakeLoaderSource.h"
#include "tarrowin_fakes/FakeStage.h"
#include "tarrowin_fakes/RecordingLogger.h"
#include "tarrowin_fakes/RecordingSink.h"
#include "vrdn/platform/clock.h"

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
        station.loaders = &loaders;
        station.stage = &stage;
        station.logger = &logger;
        station.sink = &sink;
        for (int slot = 0; slot < StationState::kSlotCount; ++slot) {
            station.slots[slot].portNumber = 11 + slot;
        }
    }
    // A boot-ROM worker on a fake loader fails at once at its port check.
    void FailBootRomPorts() {
        loaders.prepare = [](fakes::FakeLoader &loader) { loader.SetPortAnswers({1}); };
    }
    ~JobStarterTest() override {
        stage.release = true;
        {
            std::lock_guard<std::mutex> lock(station.mutex);
            JobStarter::StopAllJobs(station, 10000);
        }
        vrdn::platform::testing::SetTimeoutDivisor(1);
    }
    SlotRecord &Slot() { return station.slots[kSlot]; }
    bool WaitForState(int state, int limitMs = 5000) {
        for (int waited = 0; waited < limitMs; waited += 5) {
            if (Slot().state.load() == state) {
                return true;
            }
            vrdn::platform::SleepMs(5);
        }
        return false;
    }

    StationState station;
    fakes::FakeLoaderSource loaders;
    fakes::FakeStage stage;
    fakes::RecordingLogger logger;
    DirectSink direct{station};
    fakes::RecordingSink sink{&direct};
    JobStarter starter{station};
};

TEST_F(JobStarterTest, NoLoaderFailsTheSlot) {
    for (auto answer : {fakes::FakeLoaderSource::Answer::Throw, fakes::FakeLoaderSource::Answer::Null}) {
        for (bool bootRom : {true, false}) {
            logger.Clear();
            loaders.answer = answer;
            Slot().state = 1;
            Slot().modeWord = bootRom ? 0x1301 : 0x6301;
            bootRom ? starter.InitDownloadModeThreads(kSlot) : starter.LaunchDownload(kSlot);
            EXPECT_EQ(Slot().state.load(), PortState::Failed);
            EXPECT_TRUE(logger.Has(Severity::Fatal, kFatal));
            EXPECT_EQ(station.jobs[kSlot], nullptr);
            ASSERT_TRUE(station.mutex.try_lock()) << "the station mutex was left locked";
            station.mutex.unlock();
        }
    }
}

TEST_F(JobStarterTest, ABootRomJobTakesTheSlotsWord) {
    FailBootRomPorts();
    Slot().state = 1;
    Slot().modeWord = 0x02001334;
    Slot().byteCounter = 777;
    Slot().percent = 50;
    starter.InitDownloadModeThreads(kSlot);
    ASSERT_EQ(loaders.requests.size(), 1u);
    EXPECT_EQ(loaders.requests[0].port, kPort);
    EXPECT_EQ(loaders.requests[0].kind, 4);
    EXPECT_EQ(loaders.requests[0].modeWord, 0x02001334u);
    EXPECT_TRUE(Slot().otp.load()) << "OTP state 3 in the word";
    EXPECT_EQ(Slot().byteCounter.load(), 0u);
    EXPECT_EQ(Slot().percent.load(), 0);
    EXPECT_EQ(loaders.loaders[0]->GetUpdateProgressEventHandler(),
              static_cast<UpdateProgressEventHandler>(&UpdateProgress));
    ASSERT_NE(station.jobs[kSlot], nullptr);
    EXPECT_EQ(station.jobs[kSlot]->Job().GetMode(), 0x02001334u);
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->begin InitDownloadModeThreads thread3"));
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->finish InitDownloadModeThreads thread3"));
    // The worker reports through the station's sink: working, then its failure.
    EXPECT_TRUE(WaitForState(PortState::Failed));
    EXPECT_EQ(sink.Events(kPort).front(), "S2");

    // Another OTP state clears the flag at the next boot-ROM job.
    Slot().state = 5;
    Slot().modeWord = 0x5321;
    starter.InitDownloadModeThreads(kSlot);
    EXPECT_FALSE(Slot().otp.load());
}

TEST_F(JobStarterTest, AJobThatNeverStartsGivesItsLoaderBack) {
    FailBootRomPorts();
    Slot().state = 1;
    Slot().modeWord = 0x05001301; // device type 5: the job never runs
    starter.InitDownloadModeThreads(kSlot);
    EXPECT_EQ(Slot().state.load(), PortState::Failed);
    EXPECT_TRUE(logger.Has(Severity::Fatal, kFatal));
    ASSERT_EQ(loaders.loaders.size(), 1u);
    EXPECT_TRUE(loaders.WasReleased(loaders.loaders[0].get()));
    ASSERT_NE(station.jobs[kSlot], nullptr) << "the job stays the slot's job";
    EXPECT_EQ(station.jobs[kSlot]->Job().m_pLoader.Get(), nullptr);
}

TEST_F(JobStarterTest, APartitionJobKeepsTheCounterAndFlag) {
    Slot().state = 6;
    Slot().modeWord = 0x6301;
    Slot().otp = true;
    Slot().byteCounter = 1234;
    starter.LaunchDownload(kSlot);
    EXPECT_TRUE(WaitForState(PortState::Done));
    EXPECT_EQ(Slot().byteCounter.load(), 1234u);
    EXPECT_TRUE(Slot().otp.load());
    EXPECT_EQ(sink.Events(kPort), (std::vector<std::string>{"S2", "S8"}));
    ASSERT_TRUE(station.jobs[kSlot]->WaitEnded(5000));
    EXPECT_TRUE(loaders.WasReleased(loaders.loaders[0].get()));
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->begin LaunchDownload thread3"));
    EXPECT_TRUE(logger.Has(Severity::Info, "[Port14]Tarrowin->finish LaunchDownload thread3"));
}

TEST_F(JobStarterTest, AJobStillRunningAfterTheWaitIsRetiredNotFreed) {
    stage.blocking = "Upload";
    stage.blockBudget = 1;
    stage.ignoreInterrupt = true;
    Slot().state = 6;
    Slot().modeWord = 0x6301;
    starter.LaunchDownload(kSlot);
    while (stage.blocked.load() == 0) {
        vrdn::platform::SleepMs(1);
    }
    fakes::FakeLoader *first = loaders.loaders[0].get();

    starter.LaunchDownload(kSlot);
    EXPECT_TRUE(first->Interrupted());
    ASSERT_EQ(station.retired.size(), 1u) << "the old job was freed under its thread";
    EXPECT_TRUE(WaitForState(PortState::Done)) << "the new job runs";

    stage.release = true;
    ASSERT_TRUE(station.retired[0]->WaitEnded(5000));
    EXPECT_TRUE(loaders.WasReleased(first));
    // The old thread's failure came after its stop and never reached the slot.
    EXPECT_EQ(sink.Events(kPort), (std::vector<std::string>{"S2", "S2", "S8"}));
    EXPECT_EQ(Slot().state.load(), PortState::Done);

    // The next creation frees it.
    Slot().state = 6;
    starter.LaunchDownload(kSlot);
    EXPECT_TRUE(station.retired.empty());
}

TEST_F(JobStarterTest, StopAllJobsEndsNineBlockedTransfers) {
    stage.blocking = "FileEx";
    for (int slot = 0; slot < StationState::kSlotCount; ++slot) {
        station.slots[slot].state = 6;
        station.slots[slot].modeWord = 0x6301;
        starter.LaunchDownload(slot);
    }
    while (stage.blocked.load() < StationState::kSlotCount) {
        vrdn::platform::SleepMs(1);
    }
    {
        std::lock_guard<std::mutex> lock(station.mutex);
        EXPECT_TRUE(JobStarter::StopAllJobs(station, 10000));
    }
    for (const auto &job : station.jobs) {
        EXPECT_EQ(job, nullptr);
    }
    EXPECT_EQ(loaders.ReleasedCount(), 9u);
    for (const SlotRecord &slot : station.slots) {
        EXPECT_EQ(slot.state.load(), PortState::Working) << "a stopped job reported";
    }
}

} // namespace
} // namespace tarrowin
