// The GPIB scan against the scripted stand-in of the linux-gpib library.

#include <gtest/gtest.h>

#include "PortsEnvironment.h"
#include "halvex/PortManager.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/platform/dynlib.h"
#include "vrdn/testing/RecordingLogger.h"
#include "vrdn/testing/ScopedEnv.h"

using vrdn::testing::RecordingLogger;
using vrdn::testing::ScopedEnv;

namespace {

// The constructor points the loader at the scripted library before any scan. The destructor drops
// the override so other tests see the real name.
class GpibScanTest : public ::testing::Test {
protected:
    GpibScanTest() {
        vrdn::platform::testing::OverrideLibrary("libgpib.so.0", FAKE_GPIB_LIBRARY);
        // The library logger is the one of the last GetPort.
        Port::PortSetting setting = halvex::testing::ComSetting(1);
        setting.portKind = 0;
        PortManager::GetPort(setting, &logger_);
    }
    ~GpibScanTest() override { vrdn::platform::testing::ClearLibraryOverrides(); }

    // env_ is constructed before the constructor body runs, so it is in place before GetPort.
    halvex::testing::PortsEnvironment env_;
    RecordingLogger logger_;
};

// FAKE_GPIB_BOARDS is 2 so the fake's SendIFC accepts board 1, where the second instrument sits.
TEST_F(GpibScanTest, FindsInstrumentsWithTheirAnswers) {
    ScopedEnv boards("FAKE_GPIB_BOARDS", "2");
    ScopedEnv instruments("FAKE_GPIB_INSTRUMENTS", "0:5:0:VRDN,METER,1;1:12:96:VRDN,SOURCE,2");
    Port::DevInfo list[4];
    int count = 0;
    ASSERT_TRUE(PortManager::GetGpibInstruments(list, 4, &count));
    ASSERT_EQ(2, count);
    EXPECT_EQ(0, list[0].number);
    EXPECT_EQ(0, list[0].board);
    EXPECT_EQ(5, list[0].primaryAddress);
    EXPECT_STREQ("VRDN,METER,1", list[0].description);
    EXPECT_EQ(1, list[1].board);
    EXPECT_EQ(12, list[1].primaryAddress);
    // The secondary address 96 comes back through the high byte of FindLstn's result.
    EXPECT_EQ(96, list[1].secondaryAddress);
    EXPECT_TRUE(logger_.Has(Severity::Info, "There are 2 GPIB Instruments:"));
    EXPECT_TRUE(logger_.Has(Severity::Info, "1: VRDN,SOURCE,2"));
    // A buffer with room for one of the two instruments makes the call fail and log.
    EXPECT_FALSE(PortManager::GetGpibInstruments(list, 1, &count));
    EXPECT_TRUE(logger_.Has(Severity::Error, "Error - buffer size too small for number of GPIB instruments"));
}

// No instruments are scripted, so FindLstn reports EBUS. The scan still succeeds, and count moves
// from 5 to 0, which proves it is written.
TEST_F(GpibScanTest, NoInstruments) {
    Port::DevInfo list[1];
    int count = 5;
    EXPECT_TRUE(PortManager::GetGpibInstruments(list, 1, &count));
    EXPECT_EQ(0, count);
    EXPECT_TRUE(logger_.Has(Severity::Info, "There are no GPIB Instruments"));
}

// Each case fails one function with a chosen iberr. The expected text shows the mnemonic for each
// code, and iberr 9 has an empty one. Every failure makes ScanGpibInstruments return -1.
TEST_F(GpibScanTest, EachFailureIsLoggedWithItsMnemonic) {
    struct Case {
        const char *function;
        const char *code;
        const char *text;
    };
    const Case cases[] = {
        {"ibconfig", "4",
         "[PortNA]PortManager->Failed in call to ibconfig(IbcSRE). <ibsta: 0x8000> <iberr: 4 (EARG)>"},
        {"FindLstn", "6",
         "[PortNA]PortManager->Failed to ping GPIB instruments <ibsta: 0x8000> <iberr: 6 (EABO)>"},
        {"DevClearList", "1",
         "[PortNA]PortManager->Failed to clear GPIB instruments <ibsta: 0x8000> <iberr: 1 (ECIC)>"},
        {"ibdev", "20", "ibdev failure <ibsta: 0x8000> <iberr: 20 (ETAB)>"},
        {"ibwrta", "2", "Unable to write to device <ibsta: 0x8000> <iberr: 2 (ENOL)>"},
        {"ibwait", "9", "Error occurred while waiting for I/O to complete <ibsta: 0x8000> <iberr: 9 ()>"},
        {"ibrda", "14", "Unable to read data from device <ibsta: 0x8000> <iberr: 14 (EBUS)>"},
    };
    // One instrument lets the scan get past FindLstn to ibdev, ibwrta, ibwait and ibrda.
    ScopedEnv instruments("FAKE_GPIB_INSTRUMENTS", "0:5:0:VRDN");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        ScopedEnv fail("FAKE_GPIB_FAIL", c.function);
        ScopedEnv code("FAKE_GPIB_IBERR", c.code);
        // Cleared so that Has matches only the messages of the current case.
        logger_.Clear();
        EXPECT_EQ(-1, PortManager::ScanGpibInstruments());
        EXPECT_TRUE(logger_.Has(Severity::Error, c.text));
    }
}

TEST_F(GpibScanTest, MissingLibrary) {
    // An empty path makes the load fail. Both the scan and GetGpibInstruments then report failure,
    // and the destructor clears this override.
    vrdn::platform::testing::OverrideLibrary("libgpib.so.0", "");
    EXPECT_EQ(-1, PortManager::ScanGpibInstruments());
    EXPECT_TRUE(logger_.Has(Severity::Error, "[PortNA]PortManager->Failed to load the GPIB library."));
    Port::DevInfo list[1];
    int count = 0;
    EXPECT_FALSE(PortManager::GetGpibInstruments(list, 1, &count));
    EXPECT_TRUE(logger_.Has(Severity::Error, "Error detecting GPIB instruments"));
}

// 4 boards of 30 addresses script 120 instruments, but the scan keeps 100. The expected last entry
// "I3.10" means they are kept in board-then-address order: boards 0 to 2 give 90, and addresses 1
// to 10 of board 3 give the last ten.
TEST_F(GpibScanTest, NoMoreThanAHundredInstrumentsAreKept) {
    std::string script;
    for (int board = 0; board < 4; ++board) {
        for (int address = 1; address <= 30; ++address) {
            script += std::to_string(board) + ":" + std::to_string(address) + ":0:I" + std::to_string(board) +
                      "." + std::to_string(address) + ";";
        }
    }
    // Four boards, so SendIFC accepts every scripted board.
    ScopedEnv boards("FAKE_GPIB_BOARDS", "4");
    ScopedEnv instruments("FAKE_GPIB_INSTRUMENTS", script);
    EXPECT_EQ(100, PortManager::ScanGpibInstruments());
    Port::DevInfo list[100];
    int count = 0;
    ASSERT_TRUE(PortManager::GetGpibInstruments(list, 100, &count));
    EXPECT_STREQ("I3.10", list[99].description);
}

} // namespace
