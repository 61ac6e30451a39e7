/*
 * Runs DownloadThread synchronously on the test thread through Rig. Rig builds a FlashDevice job
 * over a fake loader, a fake stage that records step names and can fail, throw or block, and two
 * recording sinks, one for the window and one for the job. The tests check the return value (1 on
 * success, 0 on failure), the status and error events in order, the stage steps reached, and the
 * log lines after the thread prefix. They also check that the loader is released and the finished
 * event is signalled at every ending. Each failure case builds a fresh Rig, so no loader answers
 * or flags carry over between cases.
 */
#include <gtest/gtest.h>

#include "tarrowin/DownloadThread.h"
#include "tarrowin_fakes/FakeLoaderSource.h"
#include "tarrowin_fakes/FakeStage.h"
#include "tarrowin_fakes/RecordingSink.h"
#include "vrdn/testing/RecordingLogger.h"

namespace tarrowin {
namespace {

constexpr int kPort = 14;
// With this mode word the job reports errors and its final state to jobSink, hence the "job:"
// events in the failure cases. With kFastbootStage they go to the window instead.
constexpr uint32_t kFlashLoaderStage = 0x6301;
constexpr uint32_t kFastbootStage = 0x7301;
const std::string kPrefix = "[Port14]Tarrowin->DownloadThread: ";

// A job with a fake loader and stage, and sinks for the window and the job.
struct Rig {
    // Runs the thread's body on this thread, with a job of modeWord.
    unsigned RunThread(uint32_t modeWord = kFlashLoaderStage) {
        // Each call replaces the job, so one Rig runs one job at a time.
        job = std::make_unique<FlashDevice>(&jobSink, &logger, images, modeWord);
        // The loader is attached directly instead of being taken from loaders, yet the thread
        // hands it back to loaders, which WasReleased checks.
        job->m_pLoader = &loader;
        DownloadContext context;
        context.window = &window;
        context.logger = &logger;
        context.images = &images;
        context.loaders = &loaders;
        context.stage = &stage;
        // The control block is shared with the thread, so a test can begin stopping before the
        // run.
        context.control = control;
        return DownloadThread(job.get(), context);
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> events = window.Events(kPort);
        for (const std::string &e : jobSink.Events(kPort)) {
            // The "job:" prefix tells the job's events apart from the window's in one combined
            // list.
            events.push_back("job:" + e);
        }
        return events;
    }
    std::vector<std::string> Logged() const { return logger.After(kPrefix); }

    ImageInfo images;
    vrdn::testing::RecordingLogger logger;
    fakes::RecordingSink window;
    fakes::RecordingSink jobSink;
    fakes::FakeLoader loader{kPort};
    fakes::FakeLoaderSource loaders;
    fakes::FakeStage stage;
    std::shared_ptr<JobControl> control = std::make_shared<JobControl>();
    std::unique_ptr<FlashDevice> job;
};

class DownloadThreadTest : public ::testing::Test, public Rig {};

// The stage steps of a full run, in order. CleanPartition falls between Upload and Restore only
// when partition cleaning is on.
const std::vector<std::string> kAllSteps = {"Pre", "Upload", "Restore", "Command", "FileEx", "Rpmb", "Post"};

TEST_F(DownloadThreadTest, SuccessSendsWorkingThenExactlyOneDone) {
    EXPECT_EQ(RunThread(), 1u);
    // S2 (working) and then a single S8 go to the window; the job sink gets nothing on success.
    EXPECT_EQ(window.Events(kPort), (std::vector<std::string>{"S2", "S8"}));
    EXPECT_TRUE(jobSink.Events(kPort).empty());
    EXPECT_EQ(stage.Calls(), kAllSteps);
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{"Check if the port is Ready.", "Load UploadReserveParameters.",
                                        "Sleep 100 msec.", "Load RestoreReserveParameters.",
                                        "Flash finished. Free the port", "Sleep 100 msec."}));
    EXPECT_TRUE(loaders.WasReleased(&loader));
    // Once finished, the job holds no loader and its finished event is already set, so a zero wait
    // succeeds.
    EXPECT_EQ(job->m_pLoader.Get(), nullptr);
    EXPECT_TRUE(job->m_hFinishedEvent->WaitFor(0));
}

struct FailCase {
    std::string name;
    // Each port check consumes one answer, and 1 fails. {0, 1} fails the check after cleaning; {0,
    // 0, 1} fails the one before restore.
    std::deque<int> portAnswers;
    std::string failing;
    int cleanFlags; // 1 whole, 2 partitions
    std::vector<std::string> events;
    std::vector<std::string> calls;
    std::string errorLine;
};

// A port failure at the start reports E1 before any S2. Every other failure follows S2 with its
// own code and S9 on the job sink.
TEST_F(DownloadThreadTest, EachFailingStepReportsItsCode) {
    const FailCase cases[] = {
        {"port at the start", {1}, "", 0, {"job:E1", "job:S9"}, {}, "Check if the port is Ready ... Failed."},
        {"pre-step", {}, "Pre", 0, {"S2", "job:E1501", "job:S9"}, {"Pre"}, ""},
        {"backup", {}, "Upload", 0, {"S2", "job:E2500", "job:S9"}, {"Pre", "Upload"}, ""},
        {"whole erase", {}, "whole", 1, {"S2", "job:E2700", "job:S9"}, {"Pre", "Upload"}, ""},
        {"partition erase",
         {},
         "CleanPartition",
         2,
         {"S2", "job:E2700", "job:S9"},
         {"Pre", "Upload", "CleanPartition"},
         ""},
        {"port after cleaning",
         {0, 1},
         "",
         0,
         {"S2", "job:E1", "job:S9"},
         {"Pre", "Upload"},
         "Cheak if the port is Ready ... Failed."},
        {"port before restore",
         {0, 0, 1},
         "",
         0,
         {"S2", "job:E1", "job:S9"},
         {"Pre", "Upload"},
         "Cheak if the port is Ready ... Failed."},
        {"restore", {}, "Restore", 0, {"S2", "job:E2600", "job:S9"}, {"Pre", "Upload", "Restore"}, ""},
        {"commands",
         {},
         "Command",
         0,
         {"S2", "job:E2751", "job:S9"},
         {"Pre", "Upload", "Restore", "Command"},
         "Failed to do commands in XML file."},
        {"images",
         {},
         "FileEx",
         0,
         {"S2", "job:E2101", "job:S9"},
         {"Pre", "Upload", "Restore", "Command", "FileEx"},
         "Failed to flash the Android images in XML file."},
        {"rpmb",
         {},
         "Rpmb",
         0,
         {"S2", "job:E3001", "job:S9"},
         {"Pre", "Upload", "Restore", "Command", "FileEx", "Rpmb"},
         "Failed to flash the Android Rpmb images in XML file."},
        {"post action", {}, "Post", 0, {"S2", "job:E9001", "job:S9"}, kAllSteps, "Failed to do post action."},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rig fresh;
        fresh.loader.SetPortAnswers(c.portAnswers);
        fresh.stage.failing = c.failing;
        // A whole erase fails through the loader's return value, not through the stage, so the
        // recorded calls stop at Upload.
        fresh.loader.wholeEraseResult = c.failing == "whole" ? 5 : 0;
        fresh.images.CleanWholePhone(c.cleanFlags == 1);
        fresh.images.CleanPhone(c.cleanFlags == 2);
        EXPECT_EQ(fresh.RunThread(), 0u);
        std::vector<std::string> events = fresh.window.Events(kPort);
        for (const std::string &e : fresh.jobSink.Events(kPort)) {
            events.push_back("job:" + e);
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(fresh.stage.Calls(), c.calls);
        if (!c.errorLine.empty()) {
            EXPECT_TRUE(fresh.logger.Has(Severity::Error, kPrefix + c.errorLine));
        }
        // The loader goes back to its source on every failure path, and the finished event is set
        // as well.
        EXPECT_TRUE(fresh.loaders.WasReleased(&fresh.loader)) << "the loader stays after a failure";
        EXPECT_TRUE(fresh.job->m_hFinishedEvent->WaitFor(0));
    }
}

// Whole-phone cleaning wins: with both flags set there is one whole erase and no CleanPartition
// step.
TEST_F(DownloadThreadTest, CleanFlagsChooseTheErase) {
    struct Case {
        bool whole, partitions;
        int wholeErases;
        bool partitionErase;
        std::string line;
    } const cases[] = {
        {true, true, 1, false, "CleanWholePhone."},
        {true, false, 1, false, "CleanWholePhone."},
        {false, true, 0, true, "CleanPartition."},
        {false, false, 0, false, ""},
    };
    for (const Case &c : cases) {
        Rig fresh;
        fresh.images.CleanWholePhone(c.whole);
        fresh.images.CleanPhone(c.partitions);
        EXPECT_EQ(fresh.RunThread(), 1u);
        EXPECT_EQ(fresh.loader.wholeErases.load(), c.wholeErases);
        const auto calls = fresh.stage.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CleanPartition"), c.partitionErase ? 1 : 0);
        std::vector<std::string> expected = {"Check if the port is Ready.", "Load UploadReserveParameters.",
                                             "Sleep 100 msec."};
        if (!c.line.empty()) {
            expected.push_back(c.line);
            expected.push_back("Sleep 100 msec.");
        }
        expected.insert(expected.end(), {"Load RestoreReserveParameters.", "Flash finished. Free the port",
                                         "Sleep 100 msec."});
        EXPECT_EQ(fresh.Logged(), expected);
        // The port is checked three times, at the start, after cleaning and before restore, even
        // when no cleaning runs.
        EXPECT_EQ(fresh.loader.portCalls.load(), 3) << "three port checks";
    }
}

// A thrown exception sends S9 to the window without an error code, even under the flash-loader
// word. It logs at Info and still releases the loader.
TEST_F(DownloadThreadTest, AnExceptionFailsWithoutACode) {
    stage.throwing = "FileEx";
    EXPECT_EQ(RunThread(), 0u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"S2", "S9"}));
    EXPECT_TRUE(logger.Has(Severity::Info, kPrefix + "Catch thread exception"));
    EXPECT_TRUE(loaders.WasReleased(&loader));
    EXPECT_TRUE(job->m_hFinishedEvent->WaitFor(0));
}

// Without m_pLoader the thread returns 0 at once: no events, no stage steps, and nothing released.
TEST_F(DownloadThreadTest, WithoutALoaderNothingIsSent) {
    job = std::make_unique<FlashDevice>(&jobSink, &logger, images, kFlashLoaderStage);
    DownloadContext context{&window, &logger, &images, &loaders, &stage, control};
    EXPECT_EQ(DownloadThread(job.get(), context), 0u);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(stage.Calls().empty());
    EXPECT_EQ(loaders.ReleasedCount(), 0u);
}

// The fastboot stage's mode word leaves the job without a sink; its failures
// still reach the grid.
TEST_F(DownloadThreadTest, FastbootStageFailuresReachTheWindow) {
    stage.failing = "FileEx";
    EXPECT_EQ(RunThread(kFastbootStage), 0u);
    // Under the fastboot word the error E2101 and S9 go to the window, between S2 and nothing
    // else.
    EXPECT_EQ(Events(), (std::vector<std::string>{"S2", "E2101", "S9"}));
}

TEST_F(DownloadThreadTest, AStoppedJobReportsNothingMore) {
    // Once stopping has begun, the Pre failure is reported to neither sink, but the loader is
    // still released.
    control->BeginStopping();
    stage.failing = "Pre";
    EXPECT_EQ(RunThread(), 0u);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(loaders.WasReleased(&loader)) << "the loader goes back even then";
}

} // namespace
} // namespace tarrowin
