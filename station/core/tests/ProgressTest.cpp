/*
 * Tests how bytes reported through the static CallbackTable progress handler become each slot's
 * byte counter, percent and state. The fixture puts slots 0 and 1 on ports 11 and 12 and binds the
 * callbacks, so Sent(port, bytes) reaches only the slot on that port. Counting needs a total from
 * SetTotalBytes. The cases check the 120 percent limit, sums above 32 bits, and that two stations
 * keep their own port bindings.
 */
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
        // Ports are configured before the callbacks are bound; the progress handler then routes by
        // port number, so port 11 feeds slot 0 and port 12 feeds slot 1.
        station.BindCallbacks();
    }
    // The loader library's progress handler for port.
    static void Sent(int port, unsigned bytes) { CallbackTable::UpdateProgress(port, bytes); }

    StationContext context;
    Station station{context};
};

TEST_F(ProgressTest, BytesBecomeAPercentOfTheTotal) {
    struct Case {
        int64_t total;
        unsigned bytes;
        uint64_t counter;
        int percent;
        int state; // 12 beyond 120 %, else the working state stays
    };
    // Second case traced: 1250 - 650 = 600 bytes are sent first, then 650, so the counter is 1250
    // of 1000, which is 125 percent and above 120, giving state 12. Third case: 120 of 100 is
    // exactly 120 percent, so the state stays 2.
    const Case cases[] = {
        {1000, 600, 600, 60, 2},
        {1000, 650, 1250, 125, 12},
        {100, 120, 120, 120, 2},
    };
    for (const Case &c : cases) {
        Station &one = station;
        one.SlotAt(0).BootRomJobCreated(); // the count starts again
        one.SetTotalBytes(c.total);
        one.SlotAt(0).OnJobState(2);
        // When the expected counter is larger than one report, the difference goes first so the
        // counter must add up two calls; state 2 is set again between the two reports.
        if (c.counter > c.bytes) {
            Sent(11, static_cast<unsigned>(c.counter - c.bytes));
            one.SlotAt(0).OnJobState(2);
        }
        Sent(11, c.bytes);
        EXPECT_EQ(one.SlotAt(0).ByteCounter(), c.counter);
        EXPECT_EQ(one.SlotAt(0).Percent(), c.percent);
        EXPECT_EQ(one.SlotAt(0).State(), c.state);
        EXPECT_EQ(one.SlotAt(1).Percent(), 0) << "another slot was counted";
    }
}

TEST_F(ProgressTest, NothingCountsWithoutATotalOrASlot) {
    // Before SetTotalBytes, a report leaves both counter and percent at zero. After the total is
    // set, port 99 belongs to no slot and its bytes go nowhere.
    Sent(11, 500);
    EXPECT_EQ(station.SlotAt(0).Percent(), 0);
    EXPECT_EQ(station.SlotAt(0).ByteCounter(), 0u);
    station.SetTotalBytes(1000);
    Sent(99, 500);
    EXPECT_EQ(station.SlotAt(0).ByteCounter(), 0u);
}

TEST_F(ProgressTest, LargeImageSetsCountIn64Bits) {
    // The total is 6 GiB. Three reports of 3 GiB sum to 9 GiB, which is too big for 32 bits, and 9
    // / 6 gives 150 percent only if the sum is kept in 64 bits.
    station.SetTotalBytes(int64_t{6} << 30);
    for (int i = 0; i < 3; ++i) {
        Sent(11, 0xC0000000u); // 3 GiB each
    }
    EXPECT_EQ(station.SlotAt(0).Percent(), 150);
}

TEST_F(ProgressTest, TwoStationsEachGetTheirOwnPorts) {
    // A second station binding port 21 must not take port 11 from the first: 10 of 100 and 30 of
    // 100 show up as 10 and 30 percent, each in its own station.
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
