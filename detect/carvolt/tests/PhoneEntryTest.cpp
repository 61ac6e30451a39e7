// The exports against the simulated phone's COM entries: the phone's pty
// published as COMn with its description, beside ports of other kinds.

#include <gtest/gtest.h>

#include "carvolt.h"
#include "phonesim/ComEntry.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace {

// A fresh temp folder for each test is named in VRDN_COM_DIR, so the exports see only the entries
// that test publishes.
class PhoneEntryTest : public ::testing::Test {
protected:
    // dir_ is declared before env_, so the folder exists before its path goes into the environment
    // variable.
    PhoneEntryTest() : env_("VRDN_COM_DIR", dir_.Path().string()) {}

    vrdn::testing::TempDir dir_;
    vrdn::testing::ScopedEnv env_;
};

TEST_F(PhoneEntryTest, FindsThePublishedPhoneAmongOtherPorts) {
    vrdn::phonesim::PtyTransport phone, modem;
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(modem.Open());
    ASSERT_TRUE(modem.Publish(dir_.Path(), 2, "Some Modem"));
    ASSERT_TRUE(phone.Publish(dir_.Path(), 14));
    // A second entry for the same pty, as COM9, described by a leading part of the reference text.
    ASSERT_FALSE(vrdn::phonesim::PublishComEntry(dir_.Path(), 9, phone.SlavePath(), "Veradyne USB").empty());

    int port = 0;
    EXPECT_EQ(1, PortEnumeration(&port));
    // With two matching entries, the single lookup reports COM9, not COM14.
    EXPECT_EQ(9, port);
    int ports[CARVOLT_MAX_PORTS] = {};
    int count = 0;
    EXPECT_EQ(1, PortEnumerationAll(ports, &count));
    // The modem's COM2 has a description of another kind and is not counted.
    ASSERT_EQ(2, count);
    EXPECT_EQ(9, ports[0]);
    EXPECT_EQ(14, ports[1]);
    EXPECT_EQ(1, PortEnumerationDetectByNumber(14));
    EXPECT_EQ(0, PortEnumerationDetectByNumber(2));
}

TEST_F(PhoneEntryTest, PhoneThatLeftIsNoLongerFound) {
    vrdn::phonesim::PtyTransport phone;
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir_.Path(), 4));
    int port = 0;
    ASSERT_EQ(1, PortEnumeration(&port));
    EXPECT_EQ(4, port);
    // Withdrawing the entry makes both lookups miss the phone.
    phone.Unpublish();
    port = 0;
    EXPECT_EQ(0, PortEnumeration(&port));
    EXPECT_EQ(0, PortEnumerationDetectByNumber(4));
}

} // namespace
