// WinusbPort over the fake USB bus with a simulated phone.

#include <gtest/gtest.h>

#include <cstring>

#include "ExpectedCodes.h"
#include "PortsEnvironment.h"
#include "halvex/WinusbPort.h"
#include "phonesim/FakeUsbPhone.h"
#include "phonesim/ScriptResponder.h"
#include "vrdn/platform/fake_usb_backend.h"
#include "vrdn/testing/RecordingLogger.h"

using namespace halvex::testing;
using vrdn::phonesim::FakeUsbPhone;
using vrdn::platform::FakeUsbBackend;
using vrdn::testing::RecordingLogger;

namespace {

// Mapping number given to every port in these tests; the "[Port3]" prefix in the expected log
// lines follows from it.
constexpr int kNumber = 3;

class WinusbPortTest : public ::testing::Test {
protected:
    // Installs the fixture's fake bus as the USB backend before any test body runs, so every phone
    // and port in the test uses it.
    WinusbPortTest() { vrdn::platform::testing::SetUsbBackend(bus_); }
    // Clears the backend again so a later test never reaches this fixture's bus after it is
    // destroyed.
    ~WinusbPortTest() override { vrdn::platform::testing::SetUsbBackend(nullptr); }

    // Builds the device record a port opens: the fixed mapping number plus the phone's interface
    // path for kGuid.
    WinusbDeviceRecord Record(const FakeUsbPhone &phone) const {
        WinusbDeviceRecord record;
        record.mappingNumber = kNumber;
        // snprintf cuts a path that is too long to the array size and always ends it with a
        // terminator.
        std::snprintf(record.devicePath, sizeof(record.devicePath), "%s", phone.InterfacePath(kGuid).c_str());
        return record;
    }

    PortsEnvironment env_;
    RecordingLogger logger_;
    std::shared_ptr<FakeUsbBackend> bus_ = std::make_shared<FakeUsbBackend>();
    FakeUsbPhone::Identity identity_{kVendorId, 0xE720, 0x0202, "SN1", 1, {2}};
};

// After a successful open, the write, read, ReadUntil and WaitFor calls all report kOk but leave
// their outputs as they were and send nothing to the device.
TEST_F(WinusbPortTest, OnlyTheLoaderOperationsDoWork) {
    FakeUsbPhone phone(bus_, identity_);
    phone.Plug();
    WinusbPort port(Record(phone), &logger_);
    // The port type is expected to be 4; the port number is the mapping number from the record.
    EXPECT_EQ(4, port.GetPortType());
    EXPECT_EQ(kNumber, port.GetPortNumber());
    ASSERT_EQ(expected::kOk, port.Open());
    unsigned char buffer[8] = {};
    int length = 5;
    unsigned count = 7;
    char text[8] = {};
    EXPECT_EQ(expected::kOk, port.Write(buffer, 8));
    EXPECT_EQ(expected::kOk, port.WriteString("x"));
    // Read leaves length at its starting value of 5, just as ReadUntil leaves count at 7.
    EXPECT_EQ(expected::kOk, port.Read(buffer, &length));
    EXPECT_EQ(5, length);
    EXPECT_EQ(expected::kOk, port.ReadUntil(text, sizeof(text), 1, &count, 1));
    EXPECT_EQ(7u, count);
    EXPECT_EQ(expected::kOk, port.WaitFor("x", text, &count, 1));
    // Reserved2 is the one call here expected to return kNotImpl.
    EXPECT_EQ(expected::kNotImpl, port.Reserved2());
    // No bytes reached the bulk-out side, although Write and WriteString reported success.
    EXPECT_TRUE(bus_->OutBytes(phone.DeviceId()).empty());
    // Open logs each endpoint it finds; this expects the first one, a bulk pipe with ID 81.
    EXPECT_TRUE(
        logger_.Has(Severity::Verbose, "[Port3]WinusbPort->Endpoint index: 0 Pipe type: Bulk Pipe ID: 81"));
}

// Open claims the device's interface and Close releases it; a second Close on the same port
// returns kFail.
TEST_F(WinusbPortTest, CloseReleasesTheInterfaceAndASecondCloseFails) {
    FakeUsbPhone phone(bus_, identity_);
    phone.Plug();
    WinusbPort port(Record(phone), &logger_);
    ASSERT_EQ(expected::kOk, port.Open());
    EXPECT_TRUE(bus_->IsClaimed(phone.DeviceId()));
    EXPECT_EQ(expected::kOk, port.Close());
    EXPECT_FALSE(bus_->IsClaimed(phone.DeviceId()));
    EXPECT_EQ(expected::kFail, port.Close());
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[Port3]WinusbPort->Closed Port3"));
    // A port with no logger that was never opened returns kHandle from Close, and its Open is
    // expected to fail.
    WinusbPort silent(Record(phone), nullptr);
    EXPECT_EQ(expected::kHandle, silent.Close());
    EXPECT_EQ(expected::kFail, silent.Open());
}

// The phone is never plugged in, so the bus has no device at the record's path.
TEST_F(WinusbPortTest, AbsentDeviceFailsToOpen) {
    FakeUsbPhone phone(bus_, identity_);
    WinusbPort port(Record(phone), &logger_);
    EXPECT_EQ(expected::kFail, port.Open());
    EXPECT_FALSE(port.IsOpen());
    // The logged path follows the interface path pattern, built from the identity's vendor,
    // product and serial.
    EXPECT_TRUE(logger_.Contains("Fail to create USB port \\\\?\\usb#vid_1234&pid_e720#SN1#"));
    EXPECT_TRUE(logger_.Contains("Failed in call to Initialize USB port. <ErrorCode = -5>"));
}

// Each case adds a device with its own endpoint table and opens it through a hand-built path. An
// empty table and a table ending in an interrupt endpoint both still open; a refused pipe policy
// fails the open.
TEST_F(WinusbPortTest, EndpointTableDecidesTheOpening) {
    struct Case {
        const char *name;
        std::vector<vrdn::platform::UsbEndpointInfo> endpoints;
        bool failPolicy;
        int result;
    };
    const Case cases[] = {
        {"no endpoints", {}, false, expected::kOk},
        {"last endpoint interrupt", {{0x81, 2, 512}, {0x01, 2, 512}, {0x82, 3, 64}}, false, expected::kOk},
        {"policy refused", {{0x81, 2, 512}, {0x01, 2, 512}}, true, expected::kFail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbBackend::Device device;
        device.info = {1, {4}, kVendorId, 0x2132, 0x0205, "X"};
        device.endpoints = c.endpoints;
        // Makes the fake bus refuse the AUTO_CLEAR_STALL pipe policy when the port asks for it.
        device.failAutoClearStall = c.failPolicy;
        const int id = bus_->Add(device);
        WinusbDeviceRecord record;
        record.mappingNumber = 1;
        // Follows the same "usb#vid_...&pid_...#serial#" pattern that InterfacePath gives in the
        // absent-device case.
        std::snprintf(record.devicePath, sizeof(record.devicePath), "\\\\?\\usb#vid_1234&pid_2132#X#%s",
                      kGuid);
        WinusbPort port(record, &logger_);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(c.result, port.Open());
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.result == expected::kOk, port.IsOpen());
        if (c.failPolicy) {
            EXPECT_NE(std::string::npos,
                      printed.find("[com1]Error: Unable to set Pipe Polciy: AUTO_CLEAR_STALL\n"));
            // The device is closed again, so it is not left claimed.
            EXPECT_FALSE(bus_->IsClaimed(id));
        }
        // Closing and removing the device lets the next case add its own device to the bus.
        port.Close();
        bus_->Remove(id);
    }
}

// The phone answers the OTP control request with two byte runs. Runs that are both all 0x00 or
// both all 0xFF read as "Normal"; mixed or other runs read as "OTP". A failed transfer returns
// kNotImpl with the text "Error:-9" and leaves the port closed.
TEST_F(WinusbPortTest, OtpQueryAnswers) {
    const std::vector<uint8_t> zeros(20, 0x00), ones(20, 0xFF), other(20, 0x11);
    struct Case {
        const char *name;
        std::vector<uint8_t> answer;
        int failure;
        int result;
        const char *text;
    };
    const Case cases[] = {
        {"first pair", FakeUsbPhone::OtpAnswer(zeros, zeros), 0, expected::kOk, "Normal"},
        {"second pair", FakeUsbPhone::OtpAnswer(ones, ones), 0, expected::kOk, "Normal"},
        {"pairs mixed", FakeUsbPhone::OtpAnswer(zeros, ones), 0, expected::kOk, "OTP"},
        {"neither", FakeUsbPhone::OtpAnswer(other, other), 0, expected::kOk, "OTP"},
        {"short answer, rest zero", {}, 0, expected::kOk, "Normal"},
        {"transfer fails", {}, vrdn::platform::usb::kErrorPipe, expected::kNotImpl, "Error:-9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbPhone phone(bus_, identity_);
        phone.Plug();
        phone.SetOtpAnswer(c.answer);
        // Only the last case sets a failure code, so only that case makes control transfers fail.
        if (c.failure) {
            phone.FailControl(c.failure);
        }
        WinusbPort port(Record(phone), &logger_);
        ASSERT_EQ(expected::kOk, port.Open());
        char out[1024] = {};
        int length = 1024;
        // A query name that is not exactly "OTPStatus" returns kOk with empty output and sends no
        // control request.
        EXPECT_EQ(expected::kOk, port.ControlQuery("OTPStatusX", out, &length, 255));
        EXPECT_STREQ("", out);
        EXPECT_EQ(0, phone.ControlRequests());
        EXPECT_EQ(c.result, port.ControlQuery("OTPStatus", out, &length, 255));
        EXPECT_STREQ(c.text, out);
        // On success length stays at its starting 1024; after the failed transfer it is expected
        // to be 1.
        EXPECT_EQ(c.failure ? 1 : 1024, length);
        EXPECT_EQ(c.failure == 0, port.IsOpen());
        EXPECT_TRUE(phone.Record().Violations().empty());
    }
}

// A stall injected before each transfer does not stop it: the write still reaches the script and
// the read still returns the scripted answer.
TEST_F(WinusbPortTest, TimedTransfersCarryTheBytesAndRecoverFromAStall) {
    // One scripted step: when the phone receives A0 01 it answers 55 66 77.
    auto script = std::make_shared<vrdn::phonesim::ScriptResponder>(
        std::vector<vrdn::phonesim::ScriptResponder::Step>{{{0xA0, 0x01}, {0x55, 0x66, 0x77}}});
    FakeUsbPhone phone(bus_, identity_, script);
    phone.Plug();
    WinusbPort port(Record(phone), &logger_);
    ASSERT_EQ(expected::kOk, port.Open());
    phone.InjectFault(FakeUsbBackend::kBulkOut, FakeUsbBackend::Fault::Stall);
    const unsigned char request[] = {0xA0, 0x01};
    EXPECT_EQ(expected::kOk, port.WriteComPortWithTimeout(request, sizeof(request), 2));
    phone.InjectFault(FakeUsbBackend::kBulkIn, FakeUsbBackend::Fault::Stall);
    unsigned char answer[3] = {};
    EXPECT_EQ(expected::kOk, port.ReadComPortWithTimeout(answer, sizeof(answer), 2));
    EXPECT_EQ(0x77, answer[2]);
    // Done shows that the scripted request arrived, so the write got past the stall on the
    // bulk-out pipe.
    EXPECT_TRUE(script->Done());
    EXPECT_TRUE(phone.Record().Violations().empty());
}

// Each timed transfer fails here for a different reason: no answer queued, an injected error,
// injected timeouts, or an unplugged phone.
TEST_F(WinusbPortTest, TimedTransfersFail) {
    FakeUsbPhone phone(bus_, identity_);
    phone.Plug();
    WinusbPort port(Record(phone), &logger_);
    ASSERT_EQ(expected::kOk, port.Open());
    unsigned char buffer[4] = {};
    // Nothing is queued, so a read with a timeout of 1 fails and logs an error that includes that
    // timeout.
    EXPECT_EQ(expected::kFail, port.ReadComPortWithTimeout(buffer, sizeof(buffer), 1));
    EXPECT_TRUE(logger_.Has(Severity::Error, "[Port3]WinusbPort->ReadComPortWithTimeout timeout = 1!"));
    phone.InjectFault(FakeUsbBackend::kBulkOut, FakeUsbBackend::Fault::Error);
    EXPECT_EQ(expected::kFail, port.WriteComPortWithTimeout(buffer, sizeof(buffer), 1));
    // A timeout fault on bulk-out, given the extra argument 3, still makes the write fail.
    phone.InjectFault(FakeUsbBackend::kBulkOut, FakeUsbBackend::Fault::Timeout, 3);
    EXPECT_EQ(expected::kFail, port.WriteComPortWithTimeout(buffer, sizeof(buffer), 1));
    // After Interrupt the write sends nothing.
    port.Interrupt();
    EXPECT_EQ(expected::kOk, port.WriteComPortWithTimeout(buffer, sizeof(buffer), 1));
    EXPECT_TRUE(bus_->OutBytes(phone.DeviceId()).empty());
    // After the phone is unplugged, a read on the port that is still open fails.
    phone.Unplug();
    EXPECT_EQ(expected::kFail, port.ReadComPortWithTimeout(buffer, sizeof(buffer), 1));
}

} // namespace
