// The scan over a sysfs tree in a temp folder: how controllers, hubs and
// ports map onto sysfs, and the walk over it.

#include <gtest/gtest.h>

#include "FakeUsbTree.h"
#include "HubScanner.h"
#include "SysfsTree.h"
#include "SysfsUsbTree.h"
#include "vrdn/testing/TempDir.h"

using vrdn::sendrill::HubScanner;
using vrdn::sendrill::SysfsUsbTree;
using vrdn::sendrill::UsbConnection;
using vrdn::sendrill::testing::SysfsTree;
using vrdn::sendrill::testing::TestIds;

namespace {

// Writer and reader share one temp root. Members initialize in declaration order, so dir_ exists
// before tree_ creates the bus folder and before sysfs_ is built on it.
class SysfsUsbTreeTest : public ::testing::Test {
protected:
    SysfsUsbTreeTest() : tree_(dir_.Path()), sysfs_(dir_.Path()) {}

    vrdn::testing::TempDir dir_;
    SysfsTree tree_;
    SysfsUsbTree sysfs_;
};

// Root hubs are added out of numeric order.
TEST_F(SysfsUsbTreeTest, ControllersOfBothPasses) {
    tree_.AddRootHub(11, "0000:03:00.0", 2);
    tree_.AddRootHub(2, "0000:00:14.0", 4);
    tree_.AddRootHub(1, "0000:00:14.0", 4);
    EXPECT_EQ("usb1", sysfs_.LegacyController(0).value());
    EXPECT_EQ("usb2", sysfs_.LegacyController(1).value());
    EXPECT_FALSE(sysfs_.LegacyController(2));
    // Controllers come back in numeric order: usb11 sorts after usb2, not between usb1 and usb2.
    EXPECT_EQ((std::vector<std::string>{"usb1", "usb2", "usb11"}), sysfs_.InterfaceControllers());
    // The key name is the PCI controller folder the root hub's link points into.
    EXPECT_EQ("0000:03:00.0", sysfs_.ControllerKeyName("usb11").value());
    EXPECT_EQ("usb11", sysfs_.RootHubName("usb11").value());
    EXPECT_FALSE(sysfs_.ControllerKeyName("usb5"));
    EXPECT_FALSE(sysfs_.RootHubName("usb5"));
    // A bus entry that is no link has no controller above it.
    std::filesystem::create_directories(dir_ / "sys/bus/usb/devices/usb6");
    EXPECT_FALSE(sysfs_.ControllerKeyName("usb6"));
    // Without a link, the root hub name still comes from the bus entry itself.
    EXPECT_EQ("usb6", sysfs_.RootHubName("usb6").value());
}

// usb1 has 3 ports. Hub 1-1 has 4 ports and a device on port 4. 1-2 has no descriptors file, and
// 1-3 has a zero bLength.
TEST_F(SysfsUsbTreeTest, PortsHubsAndDescriptors) {
    tree_.AddRootHub(1, "0000:00:14.0", 3);
    tree_.AddDevice("1-1", 0x05e3, 0x0610, 4);
    tree_.AddDevice("1-1.4", 0x1234, 0xe720);
    tree_.AddDevice("1-2", 0x1234, 0xe721, 0, -1);
    tree_.AddDevice("1-3", 0x1234, 0xe722, 0, 0);
    EXPECT_EQ(3, sysfs_.HubPortCount("usb1").value());
    EXPECT_EQ(4, sysfs_.HubPortCount("1-1").value());
    // A device without maxchild has no port count.
    EXPECT_FALSE(sysfs_.HubPortCount("1-2"));

    // Ports count from 1: port 1 of usb1 is device 1-1.
    const auto hub = sysfs_.ConnectionEx("usb1", 1).value();
    EXPECT_EQ(1, hub.connectionStatus);
    EXPECT_TRUE(hub.deviceIsHub);
    EXPECT_EQ("1-1", sysfs_.DownstreamHubName("usb1", 1).value());
    const auto phone = sysfs_.Connection("1-1", 4).value();
    EXPECT_FALSE(phone.deviceIsHub);
    EXPECT_EQ(0x1234, phone.idVendor);
    EXPECT_EQ(0xe720, phone.idProduct);
    EXPECT_EQ(18, phone.bLength);
    // A missing descriptors file reads as bLength 0, the same as a written 0 on port 3.
    EXPECT_EQ(0, sysfs_.ConnectionEx("usb1", 2).value().bLength);
    EXPECT_EQ(0, sysfs_.ConnectionEx("usb1", 3).value().bLength);
    const auto empty = sysfs_.ConnectionEx("1-1", 2).value();
    // Nothing sits on port 2 of 1-1, so its status is 0.
    EXPECT_EQ(0, empty.connectionStatus);
    EXPECT_FALSE(sysfs_.DownstreamHubName("1-1", 2));
    // Values without the trailing line feed read the same; junk is no count.
    tree_.WriteAttribute("1-1", "maxchild", " 7");
    // A leading space is accepted.
    EXPECT_EQ(7, sysfs_.HubPortCount("1-1").value());
    tree_.WriteAttribute("1-1", "maxchild", "seven");
    EXPECT_FALSE(sysfs_.HubPortCount("1-1"));
}

// The phone sits two hubs deep: usb1 port 2, then 1-2 port 3, then 1-2.3 port 1.
TEST_F(SysfsUsbTreeTest, ScanFindsThePhoneBehindTwoHubsUntilItIsUnplugged) {
    tree_.AddRootHub(1, "0000:00:14.0", 2);
    tree_.AddDevice("1-2", 0x05e3, 0x0610, 4);
    tree_.AddDevice("1-2.3", 0x05e3, 0x0610, 2);
    tree_.AddDevice("1-2.3.1", TestIds::VendorB(), TestIds::ProductB1());
    HubScanner scanner(sysfs_);
    EXPECT_EQ(1, scanner.ScanHostControllers());
    tree_.Remove("1-2.3.1");
    // The same scanner rescans from scratch after the folder and link are gone.
    EXPECT_EQ(0, scanner.ScanHostControllers());
}

// The device carries the phone's ids, but class 09 makes it a hub, so it is not counted.
TEST_F(SysfsUsbTreeTest, HubWithThePhonesIdsIsNoPhone) {
    tree_.AddRootHub(1, "0000:00:14.0", 1);
    tree_.AddDevice("1-1", TestIds::VendorA(), TestIds::ProductA(), 2);
    EXPECT_EQ(0, HubScanner(sysfs_).ScanHostControllers());
}

// usb11 is not a legacy controller here, yet the phone on its port 2 is still found.
TEST_F(SysfsUsbTreeTest, SecondPassFindsAPhoneOnAControllerBeyondTheLegacyNames) {
    tree_.AddRootHub(1, "0000:00:14.0", 1);
    tree_.AddRootHub(11, "0000:03:00.0", 2);
    tree_.AddDevice("11-2", TestIds::VendorA(), TestIds::ProductA());
    EXPECT_EQ(1, HubScanner(sysfs_).ScanHostControllers());
}

// A root without sys/bus/usb/devices builds without throwing and yields no controllers.
TEST_F(SysfsUsbTreeTest, NoUsbBusIsAnEmptyTree) {
    SysfsUsbTree nothing(dir_ / "elsewhere");
    EXPECT_TRUE(nothing.InterfaceControllers().empty());
    EXPECT_EQ(0, HubScanner(nothing).ScanHostControllers());
}

} // namespace
