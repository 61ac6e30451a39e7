/*
 * Tests Slot's transition table alone, with no station: job reports, the start reset, progress and
 * device events all go through the same transitions. Each case builds a fresh slot on port 11 and
 * seeds it with 30 percent progress, error 0x77 and a starting state. It then applies one report
 * and checks the state, percent and last error it leaves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tarrowin/Slot.h"

namespace tarrowin {
namespace {

// What the jobs and the station report goes through the same table as the
// device events: each case starts from a state and checks what one report
// leaves behind.
struct ReportCase {
    const char *what;
    int stateBefore;
    // The one call under test, run after the seeding steps.
    std::function<void(Slot &)> report;
    int stateAfter;
    int percentAfter;
    int lastErrorAfter;
};

TEST(SlotTableTest, JobAndStationReportsAreEventsOfTheTable) {
    // Progress traced: the seeded 30 plus 91 makes 121 of 100, which is above 120, so the state
    // becomes 12. 30 plus 90 makes exactly 120 and keeps state 2. A total of 0 leaves the percent
    // at the seeded 30.
    const ReportCase cases[] = {
        {"a job's state message names any number", 6, [](Slot &s) { s.OnJobState(40); }, 40, 30, 0x77},
        {"state 3 comes only from a message", 2, [](Slot &s) { s.OnJobState(3); }, 3, 30, 0x77},
        {"an error message keeps the state", 5, [](Slot &s) { s.OnJobError(0x2500); }, 5, 30, 0x2500},
        {"a job that did not start fails the slot", 1, [](Slot &s) { s.JobNotStarted(); }, 9, 30, 0x77},
        {"\"Start\" clears state, progress and error", 8, [](Slot &s) { s.ResetForStart(); }, 0, 0, 1},
        {"the partition job begins working from nothing", 7, [](Slot &s) { s.BeginPartitionJob(); }, 2, 0,
         0x77},
        {"progress beyond 120 per cent", 2, [](Slot &s) { s.OnProgress(91, 100); }, 12, 121, 0x77},
        {"progress of exactly 120 per cent keeps the state", 2, [](Slot &s) { s.OnProgress(90, 100); }, 2,
         120, 0x77},
        {"no total, no count", 2, [](Slot &s) { s.OnProgress(500, 0); }, 2, 30, 0x77},
    };
    for (const ReportCase &c : cases) {
        Slot slot;
        slot.Configure(11);
        // The byte count starts again from zero here, so the 30 of 100 that follows gives the 30
        // percent every case compares against.
        slot.BootRomJobCreated();
        slot.OnProgress(30, 100);
        slot.OnJobError(0x77);
        slot.OnJobState(c.stateBefore);
        c.report(slot);
        EXPECT_EQ(slot.State(), c.stateAfter) << c.what;
        EXPECT_EQ(slot.Percent(), c.percentAfter) << c.what;
        EXPECT_EQ(slot.LastError(), c.lastErrorAfter) << c.what;
    }
}

TEST(SlotTableTest, ARemovalKeepsStateThreeAsItKeepsTheStagesBetweenBootRomJobs) {
    for (int state : {3, 4, 5, 6, 7, 9}) {
        Slot slot;
        slot.OnJobState(state);
        // The event 0x200 with value 1, called a removal here, leaves states 3 to 7 and 9 as they
        // were, and Transition.before reports the state it found.
        const Slot::Transition removal = slot.OnDeviceEvent(0x200, 1);
        EXPECT_EQ(removal.before, state);
        EXPECT_EQ(slot.State(), state);
    }
    Slot working;
    working.OnJobState(2);
    // Only a slot in working state 2 moves to state 9 on the same event.
    working.OnDeviceEvent(0x200, 1);
    EXPECT_EQ(working.State(), 9);
}

} // namespace
} // namespace tarrowin
