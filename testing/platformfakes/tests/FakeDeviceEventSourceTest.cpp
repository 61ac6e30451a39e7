/*
 * Checks the fake device event source on what its users rely on. Wait returns events in the order
 * they were injected, and a Quit from another thread ends a blocked Wait with false. Start and
 * Register can be made to fail on demand. WaitFor reports an event, a timeout and a quit as three
 * distinct results.
 */
#include <gtest/gtest.h>

#include <thread>

#include "vrdn/platform/fake_device_event_source.h"

using vrdn::platform::DeviceEvent;
using vrdn::platform::FakeDeviceEventSource;

namespace {

TEST(FakeDeviceEventSourceTest, DeliversInOrderUntilQuit) {
    FakeDeviceEventSource source;
    ASSERT_TRUE(source.Start());
    source.InjectPortArrival(5);
    source.InjectInterfaceRemoval("p");
    DeviceEvent event;
    ASSERT_TRUE(source.Wait(&event));
    EXPECT_EQ(DeviceEvent::Kind::PortArrival, event.kind);
    // A port arrival injected by number comes back named as a COM port, so 5 becomes "COM5".
    EXPECT_EQ("COM5", event.name);
    ASSERT_TRUE(source.Wait(&event));
    EXPECT_EQ(DeviceEvent::Kind::InterfaceRemoval, event.kind);
    // Quit runs on another thread, so the Wait below is blocked or about to block when it arrives.
    // QuitCount then confirms exactly one quit.
    std::thread quitter([&] { source.Quit(); });
    EXPECT_FALSE(source.Wait(&event));
    quitter.join();
    EXPECT_EQ(1, source.QuitCount());
}

TEST(FakeDeviceEventSourceTest, FailureSwitches) {
    FakeDeviceEventSource source;
    source.FailStart(true);
    EXPECT_FALSE(source.Start());
    source.FailStart(false);
    ASSERT_TRUE(source.Start());
    // With 1, the first Register still succeeds and the second fails, and only the class that
    // succeeded is kept.
    source.FailRegisterFrom(1);
    EXPECT_TRUE(source.Register("a"));
    EXPECT_FALSE(source.Register("b"));
    EXPECT_EQ(std::vector<std::string>{"a"}, source.RegisteredClasses());
}

TEST(FakeDeviceEventSourceTest, WaitForTellsEventTimeoutAndQuitApart) {
    FakeDeviceEventSource source;
    ASSERT_TRUE(source.Start());
    DeviceEvent event;
    // With nothing queued, a 10 ms wait ends in Timeout. An event that is already queued is
    // returned even with a 0 ms limit.
    EXPECT_EQ(FakeDeviceEventSource::WaitResult::Timeout, source.WaitFor(&event, 10));
    source.Inject({DeviceEvent::Kind::UsbDeviceRemoval, "1-2"});
    ASSERT_EQ(FakeDeviceEventSource::WaitResult::Event, source.WaitFor(&event, 0));
    EXPECT_EQ(DeviceEvent::Kind::UsbDeviceRemoval, event.kind);
    EXPECT_EQ("1-2", event.name);
    source.Quit();
    EXPECT_EQ(FakeDeviceEventSource::WaitResult::Quit, source.WaitFor(&event, 10));
}

} // namespace
