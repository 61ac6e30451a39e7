// The device manager against simulated phones: arrivals and removals come
// from the fake event source (or the real one watching the COM folder), the
// phones answer over ptys and the fake USB bus and check what they receive.

#include <gtest/gtest.h>

#include <algorithm>

#include "ExpectedCodes.h"
#include "HandlerRecorder.h"
#include "PortsEnvironment.h"
#include "halvex/DeviceManager.h"
#include "halvex/PortException.h"
#include "halvex/PortManager.h"
#include "phonesim/FakeUsbPhone.h"
#include "phonesim/ProgramModeResponder.h"
#include "phonesim/PtyTransport.h"
#include "phonesim/Scenario.h"
#include "vrdn/platform/boot_device_probe.h"
#include "vrdn/platform/fake_device_event_source.h"
#include "vrdn/platform/fake_usb_backend.h"
#include "vrdn/platform/process.h"
#include "vrdn/testing/RecordingLogger.h"
#include "vrdn/testing/TempDir.h"

using namespace halvex::testing;
using vrdn::testing::RecordingLogger;
using namespace vrdn::phonesim;
using vrdn::platform::FakeDeviceEventSource;
using vrdn::platform::FakeUsbBackend;

namespace {

using namespace std::chrono_literals;

// The four bytes a phone in program mode must receive; every handshake test compares the phone's
// recorded bytes with them.
const std::vector<uint8_t> kHandshakeBytes = {0x04, 0x00, 0x00, 0x00};

// prefix + number, appended: GCC's -Wrestrict misreads "text" + std::string
// once inlined in a release build.
std::string Numbered(const char *prefix, int number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// Each test gets a fresh fake event source, fake USB bus and scenario. The constructor installs
// the fakes before any manager starts, so every manager in the test uses them.
class DeviceManagerTest : public ::testing::Test {
protected:
    DeviceManagerTest() {
        // The factory ignores what it is asked for and returns the same shared source, so events
        // injected here reach whichever manager is running.
        vrdn::platform::testing::SetDeviceEventSourceFactory(
            [events = events_](const auto &) { return events; });
        vrdn::platform::testing::SetUsbBackend(bus_);
    }
    // The manager is released first, so its threads have ended before the scenario and the fakes
    // they use are torn down.
    ~DeviceManagerTest() override {
        DeviceManager::ReleaseDeviceManager();
        scenario_.reset();
        vrdn::platform::testing::SetDeviceEventSourceFactory({});
        vrdn::platform::testing::SetUsbBackend(nullptr);
        vrdn::platform::testing::ClearComBootDevices();
    }

    // kind: 0 not yet known, 1 COM, 4 WinUSB.
    DeviceManager *Start(int kind = 0) {
        Port::PortSetting setting;
        setting.baudRate = 115200;
        setting.portKind = kind;
        // Only one manager exists at a time: while it runs, a second Start returns the same
        // pointer, as the registration-failure test checks. Only Download events are routed to the
        // recorder.
        DeviceManager *manager = DeviceManager::GetDeviceManager(setting, &logger_);
        manager->RegisterDeviceChangeEventHandler(&recorder_, &HandlerRecorder::Handler, Device::Download);
        return manager;
    }
    FakeUsbPhone::Identity Usb(uint16_t product, uint16_t revision, const std::string &serial) const {
        return {kVendorId, product, revision, serial, 1, {2}};
    }
    // A phone on COM number in the given boot device, not announced yet.
    std::unique_ptr<PtyTransport> PublishCom(int number, int bootDevice) {
        // The pty is opened and published in the COM folder with its boot device set, but no
        // arrival is injected, so the test can act before the manager hears of it.
        auto phone = std::make_unique<PtyTransport>();
        EXPECT_TRUE(phone->Open());
        EXPECT_TRUE(phone->Publish(env_.ComDir(), number));
        vrdn::platform::testing::SetComBootDevice(Numbered("COM", number), bootDevice);
        return phone;
    }
    // A WinUSB phone in program mode whose first writes fail, plugged in
    // but not announced yet.
    std::unique_ptr<FakeUsbPhone> ProgramPhoneFailingWrites(int failures) {
        auto phone = std::make_unique<FakeUsbPhone>(bus_, Usb(0x2132, FakeUsbPhone::kProgramRevision, "P1"));
        phone->Plug();
        // The phone's first `failures` bulk-out transfers fail, so handshake writes to it fail
        // that many times.
        phone->InjectFault(FakeUsbBackend::kBulkOut, FakeUsbBackend::Fault::Error, failures);
        return phone;
    }
    // Nothing more arrives for port within a short quiet time.
    void ExpectQuiet(int port, size_t count) {
        // A fixed 400 ms pause followed by an exact count: any late word for the port makes the
        // check fail.
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(count, recorder_.Words(port).size());
    }

    PortsEnvironment env_;
    RecordingLogger logger_;
    HandlerRecorder recorder_;
    std::shared_ptr<FakeDeviceEventSource> events_ = std::make_shared<FakeDeviceEventSource>();
    std::shared_ptr<FakeUsbBackend> bus_ = std::make_shared<FakeUsbBackend>();
    std::unique_ptr<Scenario> scenario_ = std::make_unique<Scenario>(events_, env_.ComDir());
};

TEST_F(DeviceManagerTest, ComPhoneInBootRom) {
    Start();
    // A boot-ROM phone on COM5 gets two words and receives no bytes, because no handshake goes to
    // a boot-ROM phone.
    auto phone = scenario_->ArriveCom(5, nullptr, Scenario::kBootRom);
    ASSERT_TRUE(recorder_.WaitFor(5, 2));
    EXPECT_EQ((std::vector<int>{0x101, 0x301}), recorder_.Words(5));
    const auto calls = recorder_.Calls();
    // The arrival word comes from the monitor thread, the mode word from the
    // arrival's own thread; the flag is always false.
    EXPECT_NE(calls[0].thread, calls[1].thread);
    EXPECT_FALSE(calls[0].flag || calls[1].flag);
    EXPECT_TRUE(phone->Record().Bytes().empty());
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]DM->Detect an IO device."));
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]DM->***BootDevice::BootROM (202)"));
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[PortNA]DM->GetDeviceType finished"));
}

TEST_F(DeviceManagerTest, PhoneGoneBeforeItsProbeIsNotFinishedAndCountsAsBootRom) {
    Start();
    // Were it asked, the phone would say it runs its program.
    const auto phone = PublishCom(5, Scenario::kProgram);
    // The arrival lists COM5, then the phone leaves before its probe.
    logger_.OnLine([dir = env_.ComDir()](const RecordingLogger::Line &line) {
        // The hook runs on the logging thread at the moment the count line is logged, so COM5
        // disappears between the listing and the probe without any sleep.
        if (line.text == "[Port5]PortManager->CountSerialDevices = 1") {
            std::filesystem::remove(dir / "COM5");
        }
    });
    events_->InjectPortArrival(5);
    // This error ends the arrival, so every line checked below has been logged once it is seen.
    ASSERT_TRUE(logger_.WaitFor(Severity::Error, "[Port5]DM->Failed at GetPort()."));
    // The hook is removed before it can act on later lines.
    logger_.OnLine({});
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]DM->***dwDeviceType:0."));
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]DM->***BootDevice::BootROM (202)"));
    EXPECT_FALSE(logger_.Has(Severity::Verbose, "[PortNA]DM->GetDeviceType finished"));
    // Only the arrival word reaches the handler, because the probe never finishes and no mode word
    // follows.
    EXPECT_EQ((std::vector<int>{0x101}), recorder_.Words(5));
}

TEST_F(DeviceManagerTest, ComPhoneInProgramModeGetsTheHandshakeThenComesBackInBootRom) {
    Start();
    auto side = std::make_shared<ProgramModeResponder>();
    auto phone = scenario_->ArriveCom(5, side, Scenario::kProgram);
    ASSERT_TRUE(recorder_.WaitFor(5, 2));
    EXPECT_EQ((std::vector<int>{0x101, 0x401}), recorder_.Words(5));
    // The pty hands the bytes over a moment after the write returned.
    ASSERT_TRUE(phone->Record().WaitForBytes(4, 2s));
    EXPECT_EQ(kHandshakeBytes, phone->Record().Bytes());
    EXPECT_TRUE(phone->Record().Violations().empty());
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]DM->hs OK."));

    // After 100 ms the same phone comes back in boot ROM. This adds a removal word, a new arrival
    // word and the boot-ROM word, while the phone still records just one handshake.
    scenario_->ReenumerateCom(phone, 100ms, nullptr, Scenario::kBootRom);
    ASSERT_TRUE(recorder_.WaitFor(5, 5));
    EXPECT_EQ((std::vector<int>{0x101, 0x401, 0x200, 0x101, 0x301}), recorder_.Words(5));
    EXPECT_EQ(1, side->Handshakes());
}

TEST_F(DeviceManagerTest, PortOfAnotherDeviceIsReportedAsNotThePhone) {
    Start();
    // The friendly name marks this port as another device's, so the second word is 0x200 and no
    // byte is sent.
    auto phone = scenario_->ArriveCom(6, nullptr, Scenario::kBootRom, "USB Serial Port");
    ASSERT_TRUE(recorder_.WaitFor(6, 2));
    EXPECT_EQ((std::vector<int>{0x101, 0x200}), recorder_.Words(6));
    EXPECT_TRUE(phone->Record().Bytes().empty());
}

TEST_F(DeviceManagerTest, RemovalIsExactlyRemoved) {
    Start();
    auto phone = scenario_->ArriveCom(5, nullptr, Scenario::kBootRom);
    ASSERT_TRUE(recorder_.WaitFor(5, 2));
    scenario_->LeaveCom(phone);
    ASSERT_TRUE(recorder_.WaitFor(5, 3));
    // The removal adds 0x200 as the third word.
    EXPECT_EQ(0x200, recorder_.Words(5).back());
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]DM->Removed an IO device."));
}

TEST_F(DeviceManagerTest, ArrivalWaitsWhileAnotherHolderHasThePort) {
    Start();
    const auto phone = PublishCom(5, Scenario::kBootRom);
    // A loader still holds COM5 from the phone's previous visit.
    Port *held = PortManager::GetPort(ComSetting(5), &logger_);
    ASSERT_NE(nullptr, held);
    ASSERT_EQ(expected::kOk, held->Open());
    events_->InjectPortArrival(5);
    ASSERT_TRUE(recorder_.WaitFor(5, 1));
    // While the holder keeps the port open, only the arrival word comes: the probe waits instead
    // of failing.
    ExpectQuiet(5, 1);
    // Releasing the port lets the waiting probe run, and the boot-ROM word follows.
    PortManager::ReleasePort(held);
    ASSERT_TRUE(recorder_.WaitFor(5, 2));
    EXPECT_EQ((std::vector<int>{0x101, 0x301}), recorder_.Words(5));
}

TEST_F(DeviceManagerTest, BootDeviceValuesThatCannotBeHandledGiveNoModeWord) {
    Start();
    // The manager cannot handle this boot-device value, so the arrival word comes but the mode
    // word never does.
    auto phone = scenario_->ArriveCom(5, nullptr, 2);
    ASSERT_TRUE(recorder_.WaitFor(5, 1));
    // The arrival ends with this line; once it is in and the manager is
    // released (its threads joined), no word can follow.
    EXPECT_TRUE(
        logger_.WaitFor(Severity::Error, "[Port5]DM->***GetDevType Failed: Can't detect the device type"));
    DeviceManager::ReleaseDeviceManager();
    EXPECT_EQ((std::vector<int>{0x101}), recorder_.Words(5));
}

TEST_F(DeviceManagerTest, WinusbPhonesByProductRevisionAndOtp) {
    // Twenty-byte OTP values, one all zeros and one all 0x11.
    const std::vector<uint8_t> zeros(20, 0), other(20, 0x11);
    struct Case {
        const char *name;
        uint16_t product;
        uint16_t revision;
        std::vector<uint8_t> otp;
        int controlFailure;
        std::vector<int> words;
    };
    // Each case gives the product, the revision, the OTP answer, an optional control failure and
    // the exact words expected. A failed OTP query expects the same words as a normal answer, and
    // the revisions above 0x0202 expect the arrival word alone.
    const Case cases[] = {
        {"E720 boot ROM, OTP", 0xE720, 0x0202, FakeUsbPhone::OtpAnswer(other, other), 0, {0x104, 0x02000334}},
        {"E720 boot ROM, normal",
         0xE720,
         0x0202,
         FakeUsbPhone::OtpAnswer(zeros, zeros),
         0,
         {0x104, 0x02000324}},
        {"E720 query fails", 0xE720, 0x0202, {}, vrdn::platform::usb::kErrorIo, {0x104, 0x02000324}},
        {"E920 OTP", 0xE920, 0x0001, FakeUsbPhone::OtpAnswer(other, other), 0, {0x104, 0x03000334}},
        {"EA20 boot ROM", 0xEA20, 0x0202, {}, 0, {0x104, 0x05000304}},
        {"EB20 boot ROM", 0xEB20, 0x0202, {}, 0, {0x104, 0x04000304}},
        {"unknown product", 0x1111, 0x0202, {}, 0, {0x104, 0x00000304}},
        {"revision 0203", 0xE720, 0x0203, {}, 0, {0x104}},
        {"revision 0204", 0xE720, 0x0204, {}, 0, {0x104}},
        {"revision 0300", 0xE720, 0x0300, {}, 0, {0x104}},
    };
    Start();
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each phone gets a new serial and so a new path, so case n is mapped to number n.
        ++number;
        FakeUsbPhone phone(bus_, Usb(c.product, c.revision, Numbered("SN", number)));
        phone.SetOtpAnswer(c.otp);
        if (c.controlFailure) {
            phone.FailControl(c.controlFailure);
        }
        scenario_->ArriveUsb(phone, kGuid);
        ASSERT_TRUE(recorder_.WaitFor(number, c.words.size()));
        // Both checks are needed: WaitFor shows the words came, and ExpectQuiet shows that nothing
        // more follows.
        ExpectQuiet(number, c.words.size());
        EXPECT_EQ(c.words, recorder_.Words(number));
        EXPECT_TRUE(phone.Record().Violations().empty());
        EXPECT_TRUE(phone.Record().Bytes().empty()); // boot ROM: no handshake
        // The manager must let go of the device after each probe, so the next owner can claim it.
        EXPECT_FALSE(bus_->IsClaimed(phone.DeviceId()));
        // Leaving adds one word. It is awaited before the next case so that cases never overlap.
        scenario_->LeaveUsb(phone, kGuid);
        ASSERT_TRUE(recorder_.WaitFor(number, c.words.size() + 1));
    }
}

TEST_F(DeviceManagerTest, WinusbPhoneInProgramModeGetsTheHandshake) {
    Start();
    auto side = std::make_shared<ProgramModeResponder>();
    FakeUsbPhone phone(bus_, Usb(0x2132, FakeUsbPhone::kProgramRevision, "P1"), side);
    scenario_->ArriveUsb(phone, kGuid);
    ASSERT_TRUE(recorder_.WaitFor(1, 2));
    // A WinUSB phone in program mode gets the arrival word, one mode word and the handshake bytes.
    EXPECT_EQ((std::vector<int>{0x104, 0x01000404}), recorder_.Words(1));
    EXPECT_EQ(kHandshakeBytes, phone.Record().Bytes());
    EXPECT_TRUE(phone.Record().Violations().empty());
}

TEST_F(DeviceManagerTest, HandshakeThatNeverGoesThroughReportsRemoved) {
    Start();
    const auto phone = ProgramPhoneFailingWrites(10);
    // The phone is already plugged, so only its interface arrival is injected.
    events_->InjectInterfaceArrival(phone->InterfacePath(kGuid));
    ASSERT_TRUE(recorder_.WaitFor(1, 2));
    // The arrival thread logs the failure after the handler call; releasing
    // the manager waits for that thread to end, so what follows is its whole
    // story however late the thread ran.
    DeviceManager::ReleaseDeviceManager();
    // A handshake that never goes through is reported with 0x200 as the second word.
    EXPECT_EQ((std::vector<int>{0x104, 0x200}), recorder_.Words(1));
    EXPECT_TRUE(logger_.Has(Severity::Error, "[Port1]DM->Failed to set the device to download mode."));
    const auto lines = logger_.Lines();
    // Ten attempts, each with its own write.
    EXPECT_EQ(10, std::count_if(lines.begin(), lines.end(), [](const RecordingLogger::Line &line) {
                  return line.severity == Severity::Fatal &&
                         line.text == "[Port1]DM->SetUsbDeviceMod: Failed to write the com port.";
              }));
    // None of the ten writes reached the phone.
    EXPECT_TRUE(phone->Record().Bytes().empty());
}

TEST_F(DeviceManagerTest, PortThatCannotBeOpenedAgainEndsTheHandshakeAtOnce) {
    Start();
    const auto phone = ProgramPhoneFailingWrites(1);
    // Only the first open succeeds and every later one fails with an access error. After the one
    // failed write the reopen fails, and the handshake ends without further attempts.
    bus_->LimitOpens(phone->DeviceId(), 1, vrdn::platform::usb::kErrorAccess);
    events_->InjectInterfaceArrival(phone->InterfacePath(kGuid));
    ASSERT_TRUE(recorder_.WaitFor(1, 2));
    EXPECT_EQ((std::vector<int>{0x104, 0x200}), recorder_.Words(1));
    EXPECT_TRUE(logger_.Has(Severity::Fatal, "[Port1]DM->SetUsbDeviceMod: Failed to write the com port."));
    EXPECT_TRUE(logger_.Has(Severity::Fatal, "[Port1]DM->SetUsbDeviceMod: Failed to open the com port."));
    // Even this failed path leaves the device unclaimed.
    EXPECT_FALSE(bus_->IsClaimed(phone->DeviceId()));
}

TEST_F(DeviceManagerTest, MappingNumbersSurviveReEnumerationAndRestart) {
    Start();
    // One phone with a serial and one without, each mapped by its own path.
    FakeUsbPhone bySerial(bus_, Usb(0xE720, 0x0202, "KEEP1"));
    FakeUsbPhone byLocation(bus_, {kVendorId, 0xE720, 0x0202, "", 3, {1, 4}});
    scenario_->ArriveUsb(bySerial, kGuid);
    ASSERT_TRUE(recorder_.WaitFor(1, 2));
    scenario_->ArriveUsb(byLocation, kGuid);
    ASSERT_TRUE(recorder_.WaitFor(2, 2));

    // Back in program mode with another product id: same numbers.
    scenario_->ReenumerateUsb(bySerial, kGuid, 50ms, Usb(0x2132, 0x0205, "KEEP1"),
                              std::make_shared<ProgramModeResponder>());
    scenario_->Finish();
    ASSERT_TRUE(recorder_.WaitFor(1, 5));
    // Number 1 survives because the stored path's "#KEEP1#" segment matches the new path, even
    // though its product id differs.
    EXPECT_EQ((std::vector<int>{0x104, 0x02000324, 0x200, 0x104, 0x01000404}), recorder_.Words(1));

    DeviceManager::ReleaseDeviceManager();
    // After the release, the file holds the path with the new product id, because NumberOf
    // replaced the stored text.
    EXPECT_NE(
        std::string::npos,
        vrdn::testing::TempDir::ReadFile(env_.MappingFile()).find("1:=\\\\?\\usb#vid_1234&pid_2132#KEEP1#"));
    // The restarted manager loads the file, so the phone without a serial leaves and returns under
    // number 2 again. Its words are appended to those of the first run, since the recorder is
    // kept.
    Start(4); // WinUSB
    scenario_->LeaveUsb(byLocation, kGuid);
    ASSERT_TRUE(recorder_.WaitFor(2, 3));
    scenario_->ArriveUsb(byLocation, kGuid);
    ASSERT_TRUE(recorder_.WaitFor(2, 5));
    EXPECT_EQ((std::vector<int>{0x104, 0x02000324, 0x200, 0x104, 0x02000324}), recorder_.Words(2));
}

TEST_F(DeviceManagerTest, RemovalOfAnUnseenPathTakesTheNextNumber) {
    Start(4); // WinUSB
    FakeUsbPhone seen(bus_, Usb(0xE720, 0x0202, "A"));
    scenario_->ArriveUsb(seen, kGuid);
    ASSERT_TRUE(recorder_.WaitFor(1, 2));
    FakeUsbPhone unseen(bus_, Usb(0xE720, 0x0202, "B"));
    // A removal of a path never seen before still takes a new number, here 2, and reports only the
    // removal word.
    events_->InjectInterfaceRemoval(unseen.InterfacePath(kGuid));
    ASSERT_TRUE(recorder_.WaitFor(2, 1));
    EXPECT_EQ((std::vector<int>{0x200}), recorder_.Words(2));
    // A path of another interface class is no phone of ours.
    events_->InjectInterfaceRemoval("\\\\?\\usb#vid_1234&pid_e720#C#{00000000-1111-2222-3333-444444444444}");
    // No word may appear for number 3.
    ExpectQuiet(3, 0);
}

TEST_F(DeviceManagerTest, WatchedKindLocksOnTheFirstEvent) {
    struct Case {
        const char *name;
        int startKind;
        bool comFirst;
        bool comSeen;
        bool usbSeen;
    };
    // Kind 0 follows whichever event comes first, while kinds 4 and 1 watch only WinUSB or only
    // COM, whatever the order.
    const Case cases[] = {
        {"kind 0, COM first", 0, true, true, false},
        {"kind 0, WinUSB first", 0, false, false, true},
        {"kind 4", 4, true, false, true},
        {"kind 1", 1, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh recorder, because the manager is released and rebuilt every time.
        HandlerRecorder recorder;
        Port::PortSetting setting;
        setting.portKind = c.startKind;
        DeviceManager::GetDeviceManager(setting, &logger_)
            ->RegisterDeviceChangeEventHandler(&recorder, &HandlerRecorder::Handler, Device::Download);
        FakeUsbPhone usb(bus_, Usb(0xE720, 0x0202, "K"));
        usb.Plug();
        // Removals lock the kind too.
        if (c.comFirst) {
            events_->InjectPortRemoval(9);
            events_->InjectInterfaceRemoval(usb.InterfacePath(kGuid));
        } else {
            events_->InjectInterfaceRemoval(usb.InterfacePath(kGuid));
            events_->InjectPortRemoval(9);
        }
        // Draining shows the events were taken, and the short sleep lets their handler calls land.
        ASSERT_TRUE(events_->WaitUntilDrained(5000));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(c.comSeen, !recorder.Words(9).empty());
        EXPECT_EQ(c.usbSeen, !recorder.Words(1).empty() || !recorder.Words(2).empty());
        DeviceManager::ReleaseDeviceManager();
    }
}

// Nine COM arrivals at once, with up to 30 s for each port. Each port must get its own two words
// and its own handshake.
TEST_F(DeviceManagerTest, NinePhonesAtOnceEachGetTheirOwnWordsAndHandshake) {
    Start();
    std::vector<std::shared_ptr<ProgramModeResponder>> sides;
    std::vector<std::shared_ptr<PtyTransport>> phones;
    for (int number = 1; number <= 9; ++number) {
        sides.push_back(std::make_shared<ProgramModeResponder>());
        phones.push_back(scenario_->ArriveCom(number, sides.back(), Scenario::kProgram));
        ASSERT_NE(nullptr, phones.back());
    }
    for (int number = 1; number <= 9; ++number) {
        ASSERT_TRUE(recorder_.WaitFor(number, 2, 30s)) << number;
    }
    // The quiet time is waited out once; the exact word counts of all nine ports are checked
    // below.
    ExpectQuiet(1, 2);
    for (int number = 1; number <= 9; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ((std::vector<int>{0x101, 0x401}), recorder_.Words(number));
        ASSERT_TRUE(phones[static_cast<size_t>(number - 1)]->Record().WaitForBytes(4, 2s));
        EXPECT_EQ(kHandshakeBytes, phones[static_cast<size_t>(number - 1)]->Record().Bytes());
        EXPECT_TRUE(phones[static_cast<size_t>(number - 1)]->Record().Violations().empty());
    }
}

TEST_F(DeviceManagerTest, NineWinusbPhonesAtOnce) {
    Start();
    std::vector<std::unique_ptr<FakeUsbPhone>> phones;
    // All nine phones are plugged first and then announced back to back.
    for (int i = 1; i <= 9; ++i) {
        phones.push_back(std::make_unique<FakeUsbPhone>(bus_, Usb(0x2132, 0x0205, Numbered("N", i)),
                                                        std::make_shared<ProgramModeResponder>()));
        phones.back()->Plug();
    }
    for (auto &phone : phones) {
        events_->InjectInterfaceArrival(phone->InterfacePath(kGuid));
    }
    for (int number = 1; number <= 9; ++number) {
        ASSERT_TRUE(recorder_.WaitFor(number, 2, 30s)) << number;
    }
    ExpectQuiet(1, 2);
    for (int number = 1; number <= 9; ++number) {
        EXPECT_EQ((std::vector<int>{0x104, 0x01000404}), recorder_.Words(number)) << number;
    }
    for (auto &phone : phones) {
        EXPECT_EQ(kHandshakeBytes, phone->Record().Bytes());
        // Every device is free again after its handshake.
        EXPECT_FALSE(bus_->IsClaimed(phone->DeviceId()));
    }
}

TEST_F(DeviceManagerTest, ReleaseWithArrivalsInFlightEndsClean) {
    Start();
    std::vector<std::shared_ptr<PtyTransport>> phones;
    for (int number = 1; number <= 9; ++number) {
        phones.push_back(
            scenario_->ArriveCom(number, std::make_shared<ProgramModeResponder>(), Scenario::kProgram));
    }
    // The 120 ms pause lets some arrivals start, so the release meets probes still in progress.
    std::this_thread::sleep_for(120ms);
    DeviceManager::ReleaseDeviceManager();
    const size_t calls = recorder_.Calls().size();
    std::this_thread::sleep_for(300ms);
    // No handler call may come after the release returns.
    EXPECT_EQ(calls, recorder_.Calls().size());
    // The source is told to quit exactly once and is unregistered at least once.
    EXPECT_EQ(1, events_->QuitCount());
    EXPECT_GE(events_->UnregisterCount(), 1);
    // The ports are free again.
    for (auto &phone : phones) {
        EXPECT_TRUE(phone->Record().Violations().empty());
    }
    EXPECT_EQ(nullptr, PortManager::GetSerialPortFriendlyName(0));
}

TEST_F(DeviceManagerTest, RegistersTheClassTable) {
    Start();
    ASSERT_TRUE(events_->WaitUntilDrained(5000));
    // Five registrations in this order, with the WinUSB interface GUID last.
    EXPECT_EQ((std::vector<std::string>{vrdn::platform::DeviceEventSource::kNullClass,
                                        vrdn::platform::DeviceEventSource::kPortsClass,
                                        vrdn::platform::DeviceEventSource::kNullClass,
                                        vrdn::platform::DeviceEventSource::kNullClass, kGuid}),
              events_->RegisteredClasses());
    EXPECT_TRUE(logger_.Has(Severity::Info, "[PortNA]DM->Start deviceManager."));
}

TEST_F(DeviceManagerTest, RegistrationFailureIsFatalButTheManagerStays) {
    // Every registration from the second on fails, so only the first class gets in.
    events_->FailRegisterFrom(1);
    DeviceManager *manager = Start();
    ASSERT_TRUE(events_->WaitUntilDrained(5000));
    EXPECT_TRUE(logger_.Has(Severity::Fatal, "[PortNA]DM->Failed to register device notification."));
    EXPECT_EQ(1u, events_->RegisteredClasses().size());
    // The failure is logged as fatal, yet the manager stays and a second Start returns it.
    EXPECT_EQ(manager, Start());
}

TEST_F(DeviceManagerTest, NoWindowMeansNoEventsAndACleanRelease) {
    // The event source refuses to start, so injected events reach no handler.
    events_->FailStart(true);
    Start();
    events_->InjectPortArrival(5);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(recorder_.Calls().empty());
    DeviceManager::ReleaseDeviceManager();
    DeviceManager::ReleaseDeviceManager(); // no manager: nothing
}

TEST_F(DeviceManagerTest, UnreadableMappingFileRefusesTheManager) {
    // A folder where the mapping file should be.
    std::filesystem::create_directories(env_.MappingFile());
    Port::PortSetting setting;
    try {
        // A folder at the mapping file path fails the regular-file check, so GetDeviceManager
        // throws with this message.
        DeviceManager::GetDeviceManager(setting, &logger_);
        FAIL() << "no exception";
    } catch (const BaseException &e) {
        EXPECT_STREQ("[PortNA]DM->Failed to GetWinusbList!", e.GetErrorMessage());
    }
    EXPECT_TRUE(logger_.Has(Severity::Error, "[PortNA]DM->GetWinusbList fail."));
    setting.portKind = 1; // COM only: the file is not read
    EXPECT_NE(nullptr, DeviceManager::GetDeviceManager(setting, &logger_));
}

// A phone published by another process arrives and leaves through the COM
// folder, seen by the real event source.
TEST_F(DeviceManagerTest, PhonesimProgramIsSeenThroughTheComFolder) {
    // An empty factory brings back the real event source, which watches the COM folder.
    vrdn::platform::testing::SetDeviceEventSourceFactory({});
    Start();
    std::this_thread::sleep_for(200ms); // the watch is in place
    // The phone program publishes COM7 and leaves after its delay, so a removal word follows the
    // arrival and boot-ROM words.
    ASSERT_TRUE(
        vrdn::platform::StartProgram(PHONESIM_PROGRAM, {PHONESIM_PROGRAM, "--com-dir", env_.ComDir().string(),
                                                        "--port", "7", "--leave-after", "2500"}));
    ASSERT_TRUE(recorder_.WaitFor(7, 2));
    EXPECT_EQ((std::vector<int>{0x101, 0x301}), recorder_.Words(7));
    ASSERT_TRUE(recorder_.WaitFor(7, 3));
    EXPECT_EQ((std::vector<int>{0x101, 0x301, 0x200}), recorder_.Words(7));
}

} // namespace
