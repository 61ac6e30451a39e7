// One scan over an in-memory USB tree: the walk order, the match rule and
// what each failed query leaves out.

#include <gtest/gtest.h>

#include <algorithm>

#include "FakeUsbTree.h"
#include "HubScanner.h"

using vrdn::sendrill::HubScanner;
using vrdn::sendrill::UsbConnection;
using vrdn::sendrill::testing::FakeUsbTree;
using vrdn::sendrill::testing::TestIds;

namespace {

// Exact match, unlike FakeUsbTree::Count, which matches prefixes.
bool Asked(const FakeUsbTree &tree, const std::string &query) {
    return std::find(tree.asked.begin(), tree.asked.end(), query) != tree.asked.end();
}

// Legacy controller index -> controller "c<index>" with root hub "r<index>".
void AddController(FakeUsbTree &tree, int index, int ports) {
    // The interface list is left untouched, so the second pass walks nothing unless a test fills
    // it; the root hub starts with no devices.
    const std::string name = "c" + std::to_string(index);
    tree.legacy[index] = name;
    tree.controllers[name] = {false, "r" + std::to_string(index)};
    tree.hubs["r" + std::to_string(index)].portCount = ports;
}

FakeUsbTree::Port PhoneA() { return FakeUsbTree::Device(TestIds::VendorA(), TestIds::ProductA()); }

// Each configured pair alone on r0 port 1 gives 1 and sets TargetFound; OtherVendor with product A
// gives 0.
TEST(HubScannerTest, EachPairOfTheTableIsAPhone) {
    const std::pair<std::uint16_t, std::uint16_t> phones[] = {{TestIds::VendorA(), TestIds::ProductA()},
                                                              {TestIds::VendorB(), TestIds::ProductB1()},
                                                              {TestIds::VendorB(), TestIds::ProductB2()}};
    for (const auto &[vendor, product] : phones) {
        FakeUsbTree tree;
        AddController(tree, 0, 1);
        tree.hubs["r0"].ports[1] = FakeUsbTree::Device(vendor, product);
        HubScanner scanner(tree);
        EXPECT_EQ(1, scanner.ScanHostControllers()) << vendor << ":" << product;
        EXPECT_EQ(1, scanner.TargetFound());
    }
    FakeUsbTree tree;
    AddController(tree, 0, 1);
    tree.hubs["r0"].ports[1] = FakeUsbTree::Device(TestIds::OtherVendor(), TestIds::ProductA());
    EXPECT_EQ(0, HubScanner(tree).ScanHostControllers());
}

// Only the three configured pairs are phones; a vendor with the other
// vendor's product, or ids swapped, is not.
TEST(HubScannerTest, TargetIdsArePairs) {
    const struct {
        std::uint16_t vendor;
        std::uint16_t product;
        bool target;
    } cases[] = {
        {0x1A2B, 0x3C4D, true},  {0x5E6F, 0x7A02, true},  {0x5E6F, 0x7A01, true},  {0x1A2B, 0x7A01, false},
        {0x1A2B, 0x7A02, false}, {0x5E6F, 0x3C4D, false}, {0x3C4D, 0x1A2B, false}, {0x7A01, 0x5E6F, false},
        {0x1111, 0x3C4D, false}, {0x1A2B, 0x0000, false}, {0x0000, 0x0000, false},
    };
    // IsTarget is checked on its own and through a full scan, and the two must agree.
    for (const auto &c : cases) {
        EXPECT_EQ(c.target, HubScanner::IsTarget(c.vendor, c.product))
            << std::hex << c.vendor << ":" << c.product;
        FakeUsbTree tree;
        AddController(tree, 0, 1);
        tree.hubs["r0"].ports[1] = FakeUsbTree::Device(c.vendor, c.product);
        EXPECT_EQ(c.target ? 1 : 0, HubScanner(tree).ScanHostControllers()) << std::hex << c.vendor;
    }
}

// The phone sits at r0 port 2, then h1 port 3, then h2 port 2: two hubs below the root hub.
TEST(HubScannerTest, PhoneBehindTwoHubsIsFound) {
    FakeUsbTree tree;
    AddController(tree, 0, 4);
    tree.hubs["r0"].ports[2] = FakeUsbTree::HubPort("h1");
    tree.hubs["h1"].portCount = 4;
    tree.hubs["h1"].ports[3] = FakeUsbTree::HubPort("h2");
    tree.hubs["h2"].portCount = 2;
    tree.hubs["h2"].ports[2] = PhoneA();
    HubScanner scanner(tree);
    EXPECT_EQ(1, scanner.ScanHostControllers());
}

TEST(HubScannerTest, OnlyConnectedNonHubDevicesWithADescriptorMatch) {
    struct Case {
        const char *what;
        int status;
        bool hub;
        std::uint8_t bLength;
    };
    const Case cases[] = {
        {"hub carrying the phone's ids", 1, true, 18},
        {"enumeration failed", 2, false, 18},
        {"general failure", 3, false, 18},
        {"over-current", 4, false, 18},
        {"not enough power", 5, false, 18},
        {"no device", 0, false, 18},
        {"descriptor length 0", 1, false, 0},
    };
    // Each case starts from the phone and changes one field. A status other than 1, the hub flag,
    // or a bLength of 0 each keep it from matching.
    for (const auto &c : cases) {
        FakeUsbTree tree;
        AddController(tree, 0, 1);
        auto port = PhoneA();
        port.connection.connectionStatus = c.status;
        port.connection.deviceIsHub = c.hub;
        port.connection.bLength = c.bLength;
        tree.hubs["r0"].ports[1] = port;
        EXPECT_EQ(0, HubScanner(tree).ScanHostControllers()) << c.what;
    }
}

TEST(HubScannerTest, OlderQueryStandsInForAFailedExtendedOne) {
    FakeUsbTree tree;
    AddController(tree, 0, 2);
    tree.hubs["r0"].ports[1] = PhoneA();
    // The extended query fails and the older one answers for port 1, so the phone is still found.
    tree.hubs["r0"].ports[1].failEx = true;
    EXPECT_EQ(1, HubScanner(tree).ScanHostControllers());
    EXPECT_TRUE(Asked(tree, "old r0 1"));

    // Both failing skip the port only.
    FakeUsbTree both;
    AddController(both, 0, 2);
    both.hubs["r0"].ports[1] = PhoneA();
    both.hubs["r0"].ports[1].failEx = true;
    both.hubs["r0"].ports[1].failOld = true;
    both.hubs["r0"].ports[2] = FakeUsbTree::Device(TestIds::VendorB(), TestIds::ProductB2());
    // Port 1 gets no answer at all, yet the walk goes on to port 2, whose vendor B product B2
    // device is found.
    EXPECT_EQ(1, HubScanner(both).ScanHostControllers());
    EXPECT_TRUE(Asked(both, "ex r0 2"));
}

// h1 stops at the phone on its port 1, so its port 2 is never asked. r0 still goes on to ports 2
// and 3, h2 is walked, and so is c7 under legacy index 7. Each key query appears once, so the
// interface pass over c0 and c7 was skipped.
TEST(HubScannerTest, MatchEndsOnlyItsHubsWalkAndThePassRunsToItsEnd) {
    FakeUsbTree tree;
    AddController(tree, 0, 3);
    tree.hubs["r0"].ports[1] = FakeUsbTree::HubPort("h1");
    tree.hubs["h1"].portCount = 3;
    tree.hubs["h1"].ports[1] = PhoneA();
    tree.hubs["r0"].ports[2] = FakeUsbTree::HubPort("h2");
    tree.hubs["h2"].portCount = 1;
    AddController(tree, 7, 1);
    tree.interfaces = {"c0", "c7"};
    EXPECT_EQ(1, HubScanner(tree).ScanHostControllers());
    EXPECT_FALSE(Asked(tree, "ex h1 2"));
    EXPECT_TRUE(Asked(tree, "ex r0 2"));
    EXPECT_TRUE(Asked(tree, "ex r0 3"));
    EXPECT_TRUE(Asked(tree, "ex h2 1"));
    EXPECT_TRUE(Asked(tree, "ex r7 1"));
    // A match in the first pass skips the second.
    EXPECT_EQ(1, tree.Count("key c0"));
    EXPECT_EQ(1, tree.Count("key c7"));
}

TEST(HubScannerTest, SecondPassWalksEveryControllerAgainWhenTheFirstFoundNothing) {
    FakeUsbTree tree;
    AddController(tree, 0, 1);
    // c10 is not in the legacy map, so only the interface pass reaches it; c0 is walked in both
    // passes, which asks its key twice.
    tree.controllers["c10"] = {false, "r10"};
    tree.hubs["r10"].portCount = 2;
    tree.hubs["r10"].ports[2] = PhoneA();
    tree.interfaces = {"c0", "c10"};
    EXPECT_EQ(1, HubScanner(tree).ScanHostControllers());
    EXPECT_EQ(2, tree.Count("key c0"));
    EXPECT_EQ(1, tree.Count("key c10"));
}

TEST(HubScannerTest, HubWithoutPortsIsAskedForItsCountOnly) {
    FakeUsbTree tree;
    // A zero port count leads to no connection query of either kind.
    AddController(tree, 0, 0);
    EXPECT_EQ(0, HubScanner(tree).ScanHostControllers());
    EXPECT_EQ(1, tree.Count("count r0"));
    EXPECT_EQ(0, tree.Count("ex "));
    EXPECT_EQ(0, tree.Count("old "));
}

TEST(HubScannerTest, EveryScanStartsAfresh) {
    FakeUsbTree tree;
    AddController(tree, 0, 1);
    tree.hubs["r0"].ports[1] = PhoneA();
    // The same scanner runs twice; after the phone is removed, both the result and TargetFound go
    // back to 0.
    HubScanner scanner(tree);
    EXPECT_EQ(1, scanner.ScanHostControllers());
    tree.hubs["r0"].ports.erase(1);
    EXPECT_EQ(0, scanner.ScanHostControllers());
    EXPECT_EQ(0, scanner.TargetFound());
}

TEST(HubScannerTest, EachFailedQuerySkipsOnlyItsOwnUnit) {
    FakeUsbTree tree;
    // c0: key name fails; c1: root hub name fails; both have a phone below.
    AddController(tree, 0, 1);
    // c0 stops at its key name, c1 at its root hub name, broken at its port count and nameless at
    // its hub name; only c3's phone can match.
    tree.controllers["c0"].failKey = true;
    tree.hubs["r0"].ports[1] = PhoneA();
    AddController(tree, 1, 1);
    tree.controllers["c1"].rootHub.clear();
    tree.hubs["r1"].ports[1] = PhoneA();
    // c2: a hub whose count fails and a hub whose name fails, each with a
    // phone below; the phone is on the last port.
    AddController(tree, 2, 3);
    tree.hubs["r2"].ports[1] = FakeUsbTree::HubPort("broken");
    // Hub broken: port count 1, a failing count query, and a phone on port 1.
    tree.hubs["broken"] = {1, true, {{1, PhoneA()}}};
    tree.hubs["r2"].ports[2] = FakeUsbTree::HubPort("nameless");
    tree.hubs["r2"].ports[2].failName = true;
    tree.hubs["nameless"] = {1, false, {{1, PhoneA()}}};
    tree.hubs["r2"].ports[3] = PhoneA();
    // Port 3 carries another vendor, so it is no match, but its query shows the walk of r2 went on
    // past both failed hubs.
    tree.hubs["r2"].ports[3].connection.idVendor = TestIds::OtherVendor();
    AddController(tree, 3, 1);
    tree.hubs["r3"].ports[1] = PhoneA();

    EXPECT_EQ(1, HubScanner(tree).ScanHostControllers());
    EXPECT_FALSE(Asked(tree, "root c0"));
    EXPECT_FALSE(Asked(tree, "count r1"));
    EXPECT_TRUE(Asked(tree, "count broken"));
    EXPECT_FALSE(Asked(tree, "ex broken 1"));
    EXPECT_FALSE(Asked(tree, "count nameless"));
    EXPECT_TRUE(Asked(tree, "ex r2 3"));
    EXPECT_TRUE(Asked(tree, "ex r3 1"));

    // Without c3 nothing is found: none of the failed units was walked.
    tree.legacy.erase(3);
    // With legacy index 3 removed and the interface list empty, c3 is never reached, so the scan
    // returns 0.
    EXPECT_EQ(0, HubScanner(tree).ScanHostControllers());
}

} // namespace
