#include <gtest/gtest.h>

#include "kestrant/IJobEventSink.h"
#include "tarrowin/Progress.h"
#include "tarrowin/StationState.h"

namespace tarrowin {
namespace {

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() {
        station.slots[0].portNumber = 11;
        station.slots[1].portNumber = 12;
    }
    StationState station;
};

TEST_F(ProgressTest, BytesBecomeAPercentOfTheTotal) {
    station.totalBytes = 1000;
    station.slots[0].state = PortState::Working;
    UpdateProgress(11, 600);
    EXPECT_EQ(station.slots[0].percent.load(), 60);
    EXPECT_EQ(station.slots[0].state.load(), PortState::Working);
    UpdateProgress(11, 650);
    EXPECT_EQ(station.slots[0].byteCounter.load(), 1250u);
    EXPECT_EQ(station.slots[0].percent.load(), 125);
    EXPECT_EQ(station.slots[0].state.load(), PortState::BeyondTotal);
    EXPECT_EQ(station.slots[1].percent.load(), 0) << "another slot was counted";
}

TEST_F(ProgressTest, ExactlyOneHundredTwentyStaysWorking) {
    station.totalBytes = 100;
    station.slots[1].state = PortState::Working;
    UpdateProgress(12, 120);
    EXPECT_EQ(station.slots[1].percent.load(), 120);
    EXPECT_EQ(station.slots[1].state.load(), PortState::Working);
}

TEST_F(ProgressTest, NothingCountsWithoutATotalOrASlot) {
    UpdateProgress(11, 500);
    EXPECT_EQ(station.slots[0].percent.load(), 0);
    EXPECT_EQ(station.slots[0].byteCounter.load(), 0u);
    station.totalBytes = 1000;
    UpdateProgress(99, 500);
    EXPECT_EQ(station.slots[0].byteCounter.load(), 0u);
}

TEST_F(ProgressTest, LargeImageSetsCountIn64Bits) {
    station.totalBytes = int64_t{6} << 30;
    for (int i = 0; i < 3; ++i) {
        UpdateProgress(11, 0xC0000000u); // 3 GiB each
    }
    EXPECT_EQ(station.slots[0].percent.load(), 150);
}

} // namespace
} // namespace tarrowin
