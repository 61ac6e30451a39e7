#include <gtest/gtest.h>

#include "tarrowin/CallbackTable.h"
#include "tarrowin/Station.h"

namespace tarrowin {
namespace {

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() {
        station.SlotAt(0).Configure(11);
        station.SlotAt(1).Configure(12);
        station.BindCallbacks();
    }
    // The loader library's progress handler for port.
    static void Sent(int port, unsigned bytes) { CallbackTable::UpdateProgress(port, bytes); }

    StationContext context;
    Station station{context};
};

TEST_F(ProgressTest, BytesBecomeAPercentOfTheTotal) {
    station.SetTotalBytes(1000);
    station.SlotAt(0).OnJobState(2);
    Sent(11, 600);
    EXPECT_EQ(station.SlotAt(0).Percent(), 60);
    EXPECT_EQ(station.SlotAt(0).State(), 2);
    Sent(11, 650);
    EXPECT_EQ(station.SlotAt(0).ByteCounter(), 1250u);
    EXPECT_EQ(station.SlotAt(0).Percent(), 125);
    EXPECT_EQ(station.SlotAt(0).State(), 12);
    EXPECT_EQ(station.SlotAt(1).Percent(), 0) << "another slot was counted";
}

TEST_F(ProgressTest, ExactlyOneHundredTwentyStaysWorking) {
    station.SetTotalBytes(100);
    station.SlotAt(1).OnJobState(2);
    Sent(12, 120);
    EXPECT_EQ(station.SlotAt(1).Percent(), 120);
    EXPECT_EQ(station.SlotAt(1).State(), 2);
}

TEST_F(ProgressTest, NothingCountsWithoutATotalOrASlot) {
    Sent(11, 500);
    EXPECT_EQ(station.SlotAt(0).Percent(), 0);
    EXPECT_EQ(station.SlotAt(0).ByteCounter(), 0u);
    station.SetTotalBytes(1000);
    Sent(99, 500);
    EXPECT_EQ(station.SlotAt(0).ByteCounter(), 0u);
}

TEST_F(ProgressTest, LargeImageSetsCountIn64Bits) {
    station.SetTotalBytes(int64_t{6} << 30);
    for (int i = 0; i < 3; ++i) {
        Sent(11, 0xC0000000u); // 3 GiB each
    }
    EXPECT_EQ(station.SlotAt(0).Percent(), 150);
}

TEST_F(ProgressTest, TwoStationsEachGetTheirOwnPorts) {
    StationContext otherContext;
    Station other{otherContext};
    other.SlotAt(0).Configure(21);
    other.BindCallbacks();
    station.SetTotalBytes(100);
    other.SetTotalBytes(100);
    Sent(11, 10);
    Sent(21, 30);
    EXPECT_EQ(station.SlotAt(0).Percent(), 10);
    EXPECT_EQ(other.SlotAt(0).Percent(), 30);
}

} // namespace
} // namespace tarrowin
