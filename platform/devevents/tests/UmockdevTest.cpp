// The udev side against a umockdev testbed: COM enumeration with the udev
// description, the monitor for ttys and USB interfaces, the boot-device probe
// and the libusb descriptor walk. The program runs itself again under the
// umockdev preload library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <sys/sysmacros.h>
#include <umockdev.h>
#include <unistd.h>

#include "vrdn/platform/boot_device_probe.h"
#include "vrdn/platform/com_namespace.h"
#include "vrdn/platform/libusb_backend.h"
#include "vrdn/platform/udev_event_source.h"
#include "vrdn/platform/winusb_path.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace {

using namespace std::chrono_literals;
using vrdn::platform::DeviceEvent;

// Set in the environment of the re-executed process, so the constructor below does its work only
// once.
constexpr const char *kChildMark = "VRDN_UMOCKDEV_CHILD";
constexpr const char *kPreload = "libumockdev-preload.so.0";

// Before main: run again with the preload library first (ASan is told not to
// insist on coming first).
__attribute__((constructor)) void EnterMockEnvironment(int, char **argv, char **) {
    // The child finds the mark and goes on to main under the preload library.
    if (std::getenv(kChildMark)) {
        return;
    }
    // The mark goes in before execv so the child inherits it; without it every run would exec
    // again.
    setenv(kChildMark, "1", 1);
    const char *preload = std::getenv("LD_PRELOAD");
    // The preload library goes first and any existing list is kept after a colon: unset or empty
    // gives just the library, libx.so gives libumockdev-preload.so.0:libx.so.
    setenv("LD_PRELOAD", preload && *preload ? (std::string(kPreload) + ":" + preload).c_str() : kPreload, 1);
    const char *asan = std::getenv("ASAN_OPTIONS");
    // Existing options are kept, so a=1 becomes a=1:verify_asan_link_order=0; setenv copies the
    // temporary string before it is destroyed.
    setenv("ASAN_OPTIONS",
           (std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0").c_str(),
           1);
    // /proc/self/exe names the running binary and argv passes through unchanged; if execv returns,
    // the process carries on without the preload and AddPhone's check fails.
    execv("/proc/self/exe", argv);
}

constexpr const char *kGuid = "{a1b2c3d4-0000-4000-8000-00000000abcd}";
constexpr const char *kPhone = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";

// Device, configuration, one vendor interface with bulk 0x81 and 0x01 (512).
constexpr const char *kDescriptors = "12010002000000403412"
                                     "20e7"
                                     "0502"
                                     "010203"
                                     "01"
                                     "09022000010100803209040000"
                                     "02ff000000"
                                     "0705810200020007050102000200";

class UmockdevTest : public ::testing::Test {
protected:
    // Members are built in declaration order: testbed_, then dir_, then env_, which reads dir_.
    // The com folder exists before any test body runs.
    UmockdevTest() : testbed_(umockdev_testbed_new()), env_("VRDN_COM_DIR", (dir_ / "com").string()) {
        std::filesystem::create_directories(dir_ / "com");
    }
    ~UmockdevTest() override { g_object_unref(testbed_); }

    void Add(const std::string &record) {
        // A failed ASSERT here returns only from this helper; the umockdev error text, when there
        // is one, is printed with it.
        GError *error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, record.c_str(), &error))
            << (error ? error->message : "");
    }
    void AddPhone(const char *revision = "0205") {
        // Fails at once when the re-exec under the preload library did not take place.
        ASSERT_TRUE(umockdev_in_mock_environment());
        // The USB device record: the revision argument lands in bcdDevice, and the H: line stores
        // kDescriptors as the binary descriptors attribute.
        Add(std::string("P: ") + kPhone +
            "\nN: bus/usb/001/002\nE: DEVNAME=/dev/bus/usb/001/002\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\n"
            "E: BUSNUM=001\nE: DEVNUM=002\nA: busnum=1\nA: devnum=2\nA: devpath=2\nA: idVendor=1234\n"
            "A: idProduct=e720\nA: bcdDevice=" +
            revision +
            "\nA: serial=SN1\nA: bConfigurationValue=1\nA: speed=480\nH: descriptors=" + kDescriptors + "\n");
        // Interface 1.1 with class 02, the parent that the tty from AddTty hangs under.
        Add(std::string("P: ") + kPhone + "/1-2:1.1\nE: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\n" +
            "A: bInterfaceClass=02\nA: bInterfaceNumber=01\n");
    }
    // The tty's MAJOR and MINOR give the device number 166:0 that NumberOfDevnum looks up, and
    // VRDN_DESCRIPTION is the text that ComNamespace::List reports.
    std::string AddTty() {
        const std::string path = std::string(kPhone) + "/1-2:1.1/tty/ttyACM0";
        Add("P: " + path +
            "\nN: ttyACM0\nE: DEVNAME=/dev/ttyACM0\nE: SUBSYSTEM=tty\nE: MAJOR=166\nE: MINOR=0\n"
            "E: VRDN_DESCRIPTION=Veradyne USB to Serial\nA: dev=166:0\n");
        // Records take paths without /sys, but the uevent calls take the full sysfs path.
        return "/sys" + path;
    }
    std::string AddVendorInterface() {
        // Interface 1.0 of class ff, a second child of the same USB device.
        const std::string path = std::string(kPhone) + "/1-2:1.0";
        Add("P: " + path +
            "\nE: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\nA: bInterfaceClass=ff\n"
            "A: bInterfaceNumber=00\n");
        return "/sys" + path;
    }
    void Publish(int number, const char *device) {
        // Publish(5, "/dev/ttyACM0") links com/COM5 to that node.
        std::filesystem::create_symlink(device, dir_ / "com" / ("COM" + std::to_string(number)));
    }
    std::optional<DeviceEvent> Next(vrdn::platform::DeviceEventSource &source,
                                    std::chrono::milliseconds limit = 3s) {
        // Same pattern as Next in the folder tests: on timeout Quit ends the blocked Wait, so a
        // timed-out Next comes last.
        auto waiting = std::async(std::launch::async, [&] {
            DeviceEvent event;
            return source.Wait(&event) ? std::optional<DeviceEvent>(event) : std::nullopt;
        });
        if (waiting.wait_for(limit) == std::future_status::ready) {
            return waiting.get();
        }
        source.Quit();
        waiting.get();
        return std::nullopt;
    }

    UMockdevTestbed *testbed_;
    vrdn::testing::TempDir dir_;
    vrdn::testing::ScopedEnv env_;
};

TEST_F(UmockdevTest, ComEntryTakesItsDescriptionFromUdev) {
    AddPhone();
    AddTty();
    Publish(5, "/dev/ttyACM0");
    // The only entry is COM5, with its number taken from the link name and its description from
    // the tty's udev property.
    const auto entries = vrdn::platform::ComNamespace::List();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(5, entries[0].number);
    EXPECT_EQ("Veradyne USB to Serial", entries[0].description);
    // makedev(166, 0) is the tty's MAJOR and MINOR, mapped back to the COM number whose link
    // points at that node.
    EXPECT_EQ(5, vrdn::platform::ComNamespace::NumberOfDevnum(makedev(166, 0)));
}

TEST_F(UmockdevTest, BootDeviceFromTheUsbParentsRevision) {
    AddPhone("0205");
    AddTty();
    Publish(5, "/dev/ttyACM0");
    // Revision 0205 on the tty's USB parent gives 3, as FromRevision does for the same string.
    EXPECT_EQ(3, vrdn::platform::BootDeviceProbe::ComBootDevice("COM5"));
}

TEST_F(UmockdevTest, MonitorTurnsTtysAndInterfacesIntoNames) {
    AddPhone();
    // The link exists before the tty record, so the tty's arrival comes out under the link's name
    // COM5.
    Publish(5, "/dev/ttyACM0");
    vrdn::platform::UdevEventSource source({0x1234, kGuid});
    ASSERT_TRUE(source.Start());
    ASSERT_TRUE(source.Register(vrdn::platform::DeviceEventSource::kPortsClass));
    ASSERT_TRUE(source.Register(kGuid));

    const std::string tty = AddTty();
    umockdev_testbed_uevent(testbed_, tty.c_str(), "add");
    auto event = Next(source);
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortArrival, event->kind);
    EXPECT_EQ("COM5", event->name);

    const std::string interface = AddVendorInterface();
    umockdev_testbed_uevent(testbed_, interface.c_str(), "add");
    event = Next(source);
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::InterfaceArrival, event->kind);
    EXPECT_EQ(std::string("\\\\?\\usb#vid_1234&pid_e720#SN1#") + kGuid, event->name);

    // The remove uevent is sent while the record still exists, and the record is dropped only
    // afterwards.
    umockdev_testbed_uevent(testbed_, interface.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, interface.c_str());
    event = Next(source);
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::InterfaceRemoval, event->kind);

    umockdev_testbed_uevent(testbed_, tty.c_str(), "remove");
    event = Next(source);
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortRemoval, event->kind);
    EXPECT_EQ("COM5", event->name);
}

TEST_F(UmockdevTest, PhoneSeenByUdevAndTheFolderIsAnnouncedOnce) {
    AddPhone();
    const std::string tty = AddTty();
    vrdn::platform::UdevEventSource source({0x1234, kGuid});
    ASSERT_TRUE(source.Start());
    ASSERT_TRUE(source.Register(vrdn::platform::DeviceEventSource::kPortsClass));
    // The rule's link appears, then udev tells of the tty.
    Publish(5, "/dev/ttyACM0");
    umockdev_testbed_uevent(testbed_, tty.c_str(), "add");
    auto event = Next(source);
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortArrival, event->kind);
    umockdev_testbed_uevent(testbed_, tty.c_str(), "remove");
    std::filesystem::remove(dir_ / "com" / "COM5");
    event = Next(source);
    ASSERT_TRUE(event);
    EXPECT_EQ(DeviceEvent::Kind::PortRemoval, event->kind);
    // Seen both through udev and through the folder, COM5 still arrives once and leaves once.
    EXPECT_FALSE(Next(source, 500ms));
}

TEST_F(UmockdevTest, UsbDeviceRowReportsEveryUsbDeviceComingAndGoing) {
    vrdn::platform::UdevEventSource source({0x1234, kGuid});
    ASSERT_TRUE(source.Start());
    ASSERT_TRUE(source.Register(vrdn::platform::DeviceEventSource::kUsbDeviceClass));
    ASSERT_TRUE(source.Register(vrdn::platform::DeviceEventSource::kUsbHubClass));
    // Adding to the testbed announces the devices as well; the interface is
    // not a USB device, nor is a "change" an arrival or removal.
    AddPhone();
    const std::string phone = std::string("/sys") + kPhone;
    umockdev_testbed_uevent(testbed_, (phone + "/1-2:1.1").c_str(), "add");
    umockdev_testbed_uevent(testbed_, phone.c_str(), "change");
    umockdev_testbed_uevent(testbed_, phone.c_str(), "remove");
    std::vector<std::pair<DeviceEvent::Kind, std::string>> seen;
    // Collects until a full second passes with no event; that last Next quits the source.
    while (const auto event = Next(source, 1s)) {
        seen.emplace_back(event->kind, event->name);
    }
    const std::vector<std::pair<DeviceEvent::Kind, std::string>> expected = {
        {DeviceEvent::Kind::UsbDeviceArrival, "1-2"}, {DeviceEvent::Kind::UsbDeviceRemoval, "1-2"}};
    EXPECT_EQ(expected, seen);
}

TEST_F(UmockdevTest, LibusbListsThePhoneAndWalksItsDescriptors) {
    AddPhone();
    AddVendorInterface();
    vrdn::platform::LibusbBackend backend;
    ASSERT_TRUE(backend.IsReady());
    const auto devices = backend.ListDevices();
    ASSERT_EQ(1u, devices.size());
    // The expected ids, revision, bus, port path and serial are the values AddPhone writes as
    // idVendor, idProduct, bcdDevice, busnum, devpath and serial.
    EXPECT_EQ(0x1234, devices[0].vendorId);
    EXPECT_EQ(0xE720, devices[0].productId);
    EXPECT_EQ(0x0205, devices[0].bcdDevice);
    EXPECT_EQ(1, devices[0].bus);
    EXPECT_EQ(std::vector<uint8_t>{2}, devices[0].portPath);
    EXPECT_EQ("SN1", devices[0].serial);
    int interfaceNumber = -1;
    std::vector<vrdn::platform::UsbEndpointInfo> endpoints;
    // DescribeInterface returns 0 and fills in the number and endpoints of the descriptors' one
    // interface, with the endpoints in descriptor order.
    ASSERT_EQ(0, backend.DescribeInterface(devices[0], &interfaceNumber, &endpoints));
    EXPECT_EQ(0, interfaceNumber);
    ASSERT_EQ(2u, endpoints.size());
    EXPECT_EQ(0x81, endpoints[0].address);
    EXPECT_TRUE(endpoints[0].IsBulk());
    EXPECT_EQ(512, endpoints[0].maxPacketSize);
    EXPECT_EQ(0x01, endpoints[1].address);
}

} // namespace
