// The fake bus behaves like a real one where the port library relies on it.

#include <gtest/gtest.h>

#include "vrdn/platform/fake_usb_backend.h"

using vrdn::platform::FakeUsbBackend;
namespace usb = vrdn::platform::usb;

namespace {

// The devices differ only by serial, so opening Phone("B").info finds no match on a bus that holds
// only "A".
FakeUsbBackend::Device Phone(const std::string &serial) {
    FakeUsbBackend::Device device;
    device.info = {1, {2}, 0x1234, 0xE720, 0x0202, serial};
    return device;
}

TEST(FakeUsbBackendTest, ClaimIsExclusiveUntilTheHandleGoes) {
    FakeUsbBackend bus;
    const int id = bus.Add(Phone("A"));
    std::unique_ptr<vrdn::platform::UsbDeviceHandle> first, second;
    ASSERT_EQ(usb::kSuccess, bus.Open(Phone("A").info, &first));
    // While the first handle lives, a second Open of the same device is refused as busy. Dropping
    // the handle releases the claim.
    EXPECT_EQ(usb::kErrorBusy, bus.Open(Phone("A").info, &second));
    EXPECT_TRUE(bus.IsClaimed(id));
    first.reset();
    EXPECT_FALSE(bus.IsClaimed(id));
    EXPECT_EQ(usb::kErrorNotFound, bus.Open(Phone("B").info, &second));
}

TEST(FakeUsbBackendTest, BulkQueuesFaultsAndRemoval) {
    FakeUsbBackend bus;
    const int id = bus.Add(Phone("A"));
    std::vector<uint8_t> heard;
    // The listener receives each bulk-out payload, so the test sees exactly the bytes the handle
    // sent.
    bus.SetOutListener(id, [&](const uint8_t *data, size_t size) { heard.assign(data, data + size); });
    std::unique_ptr<vrdn::platform::UsbDeviceHandle> handle;
    ASSERT_EQ(usb::kSuccess, bus.Open(Phone("A").info, &handle));
    uint8_t out[] = {1, 2, 3};
    size_t done = 0;
    EXPECT_EQ(usb::kSuccess, handle->BulkTransfer(FakeUsbBackend::kBulkOut, out, 3, &done, 100));
    EXPECT_EQ(3u, done);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), heard);

    const uint8_t answer[] = {9, 8, 7, 6};
    // The four queued bytes are read in pieces of the requested size. A 3-byte read takes 9, 8 and
    // 7, the next returns the remaining 6 with done 1, and a third read finds nothing and times
    // out.
    bus.PushIn(id, answer, sizeof(answer));
    uint8_t in[3] = {};
    EXPECT_EQ(usb::kSuccess, handle->BulkTransfer(FakeUsbBackend::kBulkIn, in, 3, &done, 100));
    EXPECT_EQ(3u, done);
    EXPECT_EQ(usb::kSuccess, handle->BulkTransfer(FakeUsbBackend::kBulkIn, in, 3, &done, 100));
    EXPECT_EQ(1u, done);
    EXPECT_EQ(6, in[0]);
    EXPECT_EQ(usb::kErrorTimeout, handle->BulkTransfer(FakeUsbBackend::kBulkIn, in, 3, &done, 50));

    // The stall fails one bulk-out transfer with kErrorPipe and is then used up, so the next
    // transfer succeeds.
    bus.InjectFault(id, FakeUsbBackend::kBulkOut, FakeUsbBackend::Fault::Stall);
    EXPECT_EQ(usb::kErrorPipe, handle->BulkTransfer(FakeUsbBackend::kBulkOut, out, 3, &done, 100));
    EXPECT_EQ(usb::kSuccess, handle->BulkTransfer(FakeUsbBackend::kBulkOut, out, 3, &done, 100));

    // After Remove, the still-open handle reports kErrorNoDevice.
    bus.Remove(id);
    EXPECT_EQ(usb::kErrorNoDevice, handle->BulkTransfer(FakeUsbBackend::kBulkIn, in, 3, &done, 100));
    EXPECT_TRUE(bus.ListDevices().empty());
}

TEST(FakeUsbBackendTest, ControlAnswersAreCutToTheRequest) {
    FakeUsbBackend bus;
    const int id = bus.Add(Phone("A"));
    // The handler answers 100 bytes, but the transfer returns only the 60 the request asked for.
    bus.SetControlHandler(id, [](uint8_t, uint8_t, uint16_t, uint16_t, uint16_t) {
        return FakeUsbBackend::ControlAnswer{usb::kSuccess, std::vector<uint8_t>(100, 0xAB)};
    });
    std::unique_ptr<vrdn::platform::UsbDeviceHandle> handle;
    ASSERT_EQ(usb::kSuccess, bus.Open(Phone("A").info, &handle));
    uint8_t buffer[60] = {};
    EXPECT_EQ(60, handle->ControlTransfer(0xC0, 1, 0, 0, buffer, 60, 100));
}

} // namespace
