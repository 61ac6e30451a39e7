/*
 * Checks DemoProgress, which is fed slot readings through Observe with an explicit time. It prints
 * a slot's stage change at that same call, and a progress figure no sooner than the interval given
 * to its constructor. Output goes to a temporary file that Printed reads back whole, so each
 * expectation is all the text written so far. A second test gives no stream at all.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stationdemo/DemoProgress.h"

namespace vrdn::stationdemo {
namespace {

using std::chrono::milliseconds;

// Everything the reporter printed so far.
std::string Printed(std::FILE *file) {
    // Flushing makes the reporter's buffered writes visible before the file is read from the
    // start.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text += static_cast<char>(c);
    }
    return text;
}

TEST(DemoProgress, StageChangesAtOnceAndAFigureEveryFewSeconds) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    DemoProgress progress(file, milliseconds(3000));
    const DemoProgress::Clock::time_point start{};
    // Each reading holds the COM number, a stage code and a percentage. At time zero all slots are
    // at stage 0, and none of them is reported.
    std::vector<SlotReading> slots = {{11, 0, 0}, {12, 0, 0}, {13, 0, 0}};

    progress.Observe(slots, start);
    EXPECT_EQ(Printed(file), "") << "idle slots say nothing";

    slots[0] = {11, 1, 0};
    slots[2] = {13, 5, 40};
    progress.Observe(slots, start + milliseconds(1000));
    EXPECT_EQ(Printed(file), "DIAG1 COM11: arrived\nDIAG3 COM13: preloader loaded\n");

    slots[2].percent = 70;
    progress.Observe(slots, start + milliseconds(2000));
    EXPECT_EQ(Printed(file), "DIAG1 COM11: arrived\nDIAG3 COM13: preloader loaded\n")
        << "a percentage alone is no stage change";

    slots[0] = {11, 8, 100};
    slots[1] = {12, 9, 10};
    // This is the first figure, one 3000 ms interval after the first Observe: (100 + 10 + 70) / 3
    // = 60%. Stage 8 counts as done, 9 as failed, and the rest as to go.
    progress.Observe(slots, start + milliseconds(3000));
    EXPECT_EQ(Printed(file), "DIAG1 COM11: arrived\nDIAG3 COM13: preloader loaded\n"
                             "DIAG1 COM11: done\nDIAG2 COM12: failed\n"
                             "progress: 60% (1 done, 1 failed, 1 to go)\n");

    // At 5999 ms the interval since the 3000 ms figure has not yet passed, so nothing is printed.
    progress.Observe(slots, start + milliseconds(5999));
    // Stage 12 has no name and prints as "state 12". Its 120% counts as 100, so the figure is (100
    // + 10 + 100) / 3 = 70%.
    slots[2] = {13, 12, 120};
    progress.Observe(slots, start + milliseconds(6000));
    EXPECT_EQ(Printed(file), "DIAG1 COM11: arrived\nDIAG3 COM13: preloader loaded\n"
                             "DIAG1 COM11: done\nDIAG2 COM12: failed\n"
                             "progress: 60% (1 done, 1 failed, 1 to go)\n"
                             "DIAG3 COM13: state 12\n"
                             "progress: 70% (1 done, 1 failed, 1 to go)\n");
    std::fclose(file);
}

TEST(DemoProgress, WithoutAStreamNothingIsPrinted) {
    // Passes as long as Observe on a null stream returns without crashing.
    DemoProgress progress(nullptr, milliseconds(0));
    progress.Observe({{11, 8, 100}}, DemoProgress::Clock::time_point{});
}

} // namespace
} // namespace vrdn::stationdemo
