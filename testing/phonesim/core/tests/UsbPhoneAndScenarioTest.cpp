/*
 * Exercises a fake USB phone on a fake USB bus, and a scenario that plays device arrivals and
 * removals into a fake event source. The fake phone is checked for the byte layout of its OTP
 * answer, for which control requests it answers, and for an interface path built from either a
 * serial or a port location. The scenario test brings up a COM port, re-enumerates it into another
 * boot mode and then plugs in a USB phone. It reads the events back in order and checks the boot
 * device that BootDeviceProbe reports for the port name.
 */
#include <gtest/gtest.h>

#include "phonesim/FakeUsbPhone.h"
#include "phonesim/ProgramModeResponder.h"
#include "phonesim/Scenario.h"
#include "vrdn/platform/boot_device_probe.h"
#include "vrdn/testing/TempDir.h"

using vrdn::phonesim::FakeUsbPhone;
using vrdn::phonesim::Scenario;
using vrdn::platform::DeviceEvent;
using vrdn::platform::FakeDeviceEventSource;
using vrdn::platform::FakeUsbBackend;

namespace {

using namespace std::chrono_literals;
constexpr const char *kGuid = "{a1b2c3d4-0000-4000-8000-00000000abcd}";

TEST(FakeUsbPhoneTest, OtpAnswerLayout) {
    // The answer is 60 bytes: 0x5A at 7, the first field at 8 to 27, 0x5A at 28, the second field
    // from 30 to 49, and 0x5A at 50.
    const auto answer = FakeUsbPhone::OtpAnswer(std::vector<uint8_t>(20, 1), std::vector<uint8_t>(20, 2));
    ASSERT_EQ(60u, answer.size());
    EXPECT_EQ(0x5A, answer[7]);
    EXPECT_EQ(1, answer[8]);
    EXPECT_EQ(1, answer[27]);
    EXPECT_EQ(0x5A, answer[28]);
    EXPECT_EQ(2, answer[30]);
    EXPECT_EQ(2, answer[49]);
    EXPECT_EQ(0x5A, answer[50]);
}

TEST(FakeUsbPhoneTest, AnswersTheOtpRequestOnlyAndFlagsOthers) {
    auto bus = std::make_shared<FakeUsbBackend>();
    FakeUsbPhone phone(bus, {0x1234, 0xE720, 0x0202, "S", 1, {2}});
    phone.Plug();
    phone.SetOtpAnswer({7, 7, 7});
    std::unique_ptr<vrdn::platform::UsbDeviceHandle> handle;
    ASSERT_EQ(0, bus->Open(bus->ListDevices()[0], &handle));
    uint8_t buffer[60] = {};
    // Vendor-in request 1 is answered with the bytes set above, so it returns 3 and not the 60 the
    // buffer could hold.
    EXPECT_EQ(3, handle->ControlTransfer(0xC0, 1, 0, 0, buffer, 60, 100));
    EXPECT_TRUE(phone.Record().Violations().empty());
    // Any other request stalls with kErrorPipe and counts as a violation.
    EXPECT_EQ(vrdn::platform::usb::kErrorPipe, handle->ControlTransfer(0x40, 2, 0, 0, buffer, 0, 100));
    EXPECT_EQ(1u, phone.Record().Violations().size());
    phone.FailControl(vrdn::platform::usb::kErrorIo);
    EXPECT_EQ(vrdn::platform::usb::kErrorIo, handle->ControlTransfer(0xC0, 1, 0, 0, buffer, 60, 100));
    // All three requests are counted, including the one made to fail.
    EXPECT_EQ(3, phone.ControlRequests());
}

TEST(FakeUsbPhoneTest, PathNamesSerialOrLocation) {
    auto bus = std::make_shared<FakeUsbBackend>();
    FakeUsbPhone bySerial(bus, {0x1234, 0xE720, 0x0202, "S1", 1, {2}});
    FakeUsbPhone byPlace(bus, {0x1234, 0x2132, 0x0205, "", 2, {1, 3}});
    // The path uses the serial when there is one. With an empty serial it uses loc_ followed by
    // the bus and the chain of ports: 2 and {1, 3} give "2-1.3".
    EXPECT_EQ(std::string("\\\\?\\usb#vid_1234&pid_e720#S1#") + kGuid, bySerial.InterfacePath(kGuid));
    EXPECT_EQ(std::string("\\\\?\\usb#vid_1234&pid_2132#loc_2-1.3#") + kGuid, byPlace.InterfacePath(kGuid));
}

TEST(ScenarioTest, ReenumerationLeavesThenArrivesInTheNewMode) {
    vrdn::testing::TempDir dir;
    auto events = std::make_shared<FakeDeviceEventSource>();
    ASSERT_TRUE(events->Start());
    auto bus = std::make_shared<FakeUsbBackend>();
    Scenario scenario(events, dir.Path());
    auto com = scenario.ArriveCom(4, nullptr, Scenario::kProgram);
    ASSERT_NE(nullptr, com);
    // The boot mode passed to ArriveCom is what the probe reports for COM4.
    EXPECT_EQ(Scenario::kProgram, vrdn::platform::BootDeviceProbe::ComBootDevice("COM4"));
    std::shared_ptr<vrdn::phonesim::PtyTransport> next;
    // The port is removed and comes back as a new transport in kBootRom after 50 ms; the callback
    // receives that transport.
    scenario.ReenumerateCom(com, 50ms, nullptr, Scenario::kBootRom, [&](auto arrived) { next = arrived; });
    FakeUsbPhone usb(bus, {0x1234, 0xE720, 0x0202, "U", 1, {2}});
    scenario.After(0ms, [&] { scenario.ArriveUsb(usb, kGuid); });
    // Finish returns only after the queued steps have run, so next is set by the time it returns.
    scenario.Finish();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(Scenario::kBootRom, vrdn::platform::BootDeviceProbe::ComBootDevice("COM4"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "COM4"));
    const std::vector<std::pair<DeviceEvent::Kind, std::string>> expected = {
        {DeviceEvent::Kind::PortArrival, "COM4"},
        {DeviceEvent::Kind::PortRemoval, "COM4"},
        {DeviceEvent::Kind::PortArrival, "COM4"},
        {DeviceEvent::Kind::InterfaceArrival, usb.InterfacePath(kGuid)},
    };
    // Events are read in order: the port leaves and comes back before the USB interface arrives.
    for (const auto &[kind, name] : expected) {
        DeviceEvent event;
        ASSERT_TRUE(events->Wait(&event));
        EXPECT_EQ(kind, event.kind);
        EXPECT_EQ(name, event.name);
    }
    EXPECT_TRUE(usb.IsPlugged());
    // Clears the boot devices recorded for COM names, so later tests start with none.
    vrdn::platform::testing::ClearComBootDevices();
}

} // namespace
