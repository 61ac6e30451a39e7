/*
 * Checks BlockingCaller through QueuedJobSink. Calls from another thread wait until the receiver's
 * thread processes events, and calls made on that thread run at once. BeginClosing releases
 * callers that are waiting and turns later calls into no-ops.
 */
#include <QApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "tarrowin_fakes/RecordingSink.h"
#include "tarrowin_ui/QueuedSink.h"

namespace tarrowin::ui {
namespace {

TEST(QueuedSink, ASenderWaitsUntilTheDialogsThreadHandledIt) {
    QObject receiver;
    BlockingCaller caller(&receiver);
    fakes::RecordingSink target;
    QueuedJobSink sink(caller, target);
    std::atomic<bool> returned{false};
    std::thread job([&] {
        sink.OnDeviceError(11, 0x2500);
        sink.OnDeviceState(11, 9);
        returned = true;
    });
    // With no event processing on this thread, the job must still be blocked after 30 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned.load()) << "returned before the handler ran";
    EXPECT_TRUE(target.Events(11).empty());
    // Processing events here runs the queued calls in order, and each one releases the job before
    // it sends the next.
    while (!returned) {
        QApplication::processEvents();
    }
    job.join();
    EXPECT_EQ(target.Events(11), (std::vector<std::string>{"E2500", "S9"}));
}

TEST(QueuedSink, OnTheDialogsThreadItRunsAtOnce) {
    QObject receiver;
    BlockingCaller caller(&receiver);
    fakes::RecordingSink target;
    QueuedJobSink sink(caller, target);
    sink.OnDeviceState(12, 2);
    EXPECT_EQ(target.Events(12), std::vector<std::string>{"S2"});
}

TEST(QueuedSink, ClosingReleasesWaitingSendersAndRefusesNewOnes) {
    QObject receiver;
    BlockingCaller caller(&receiver);
    fakes::RecordingSink target;
    QueuedJobSink sink(caller, target);
    std::atomic<int> returned{0};
    std::vector<std::thread> jobs;
    for (unsigned port = 1; port <= 3; ++port) {
        jobs.emplace_back([&, port] {
            sink.OnDeviceState(port, 8);
            ++returned;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // All three senders are parked, waiting on the receiver's thread.
    EXPECT_EQ(returned.load(), 0);
    // The dialog's thread does not run its queue: closing alone lets them go.
    caller.BeginClosing();
    for (std::thread &job : jobs) {
        job.join();
    }
    EXPECT_EQ(returned.load(), 3);
    // A call made after closing returns without queuing anything, so port 4 stays empty even after
    // events are processed.
    std::thread late([&] { sink.OnDeviceState(4, 8); });
    late.join();
    QApplication::processEvents();
    EXPECT_TRUE(target.Events(4).empty());
}

} // namespace
} // namespace tarrowin::ui
