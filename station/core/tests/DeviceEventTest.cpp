/*
 * Tests how one device event delivered through CallbackTable::OnNewDeviceDetected changes a
 * station slot: its state, its mode word, the launcher call it asks for and the line it logs. The
 * fixture gives each slot port 11 + slot, so kPort 13 is slot 2. A recording launcher stands in
 * for real jobs, and a lambda collects status lines. Each table case primes slot 2 with an OTP
 * flag and a known old word, sets the case's state, then delivers the event word. Further tests
 * cover unknown and duplicate ports, configuration mode, and a closed station.
 */
#include <gtest/gtest.h>

#include "kestrant/IJobEventSink.h"
#include "tarrowin/CallbackTable.h"
#include "tarrowin/Station.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_fakes/Texts.h"
#include "vrdn/testing/RecordingLogger.h"

namespace tarrowin {
namespace {

// Records each request as "init<slot>" or "launch<slot>", so a case compares the requests in order
// without starting any job.
class RecordingLauncher : public IJobLauncher {
public:
    void InitDownloadModeThreads(int slot) override { calls.push_back("init" + std::to_string(slot)); }
    void LaunchDownload(int slot) override { calls.push_back("launch" + std::to_string(slot)); }
    std::vector<std::string> calls;
};

class DeviceEventTest : public ::testing::Test {
protected:
    static constexpr int kPort = 13;
    DeviceEventTest() {
        for (int slot = 0; slot < Station::kSlotCount; ++slot) {
            // Port 11 + slot puts port 13 on slot 2, which is why Deliver and Prime address
            // SlotAt(2).
            station.SlotAt(slot).Configure(11 + slot);
        }
        context.logger = &logger;
        station.SetStatusLine([this](const std::string &text) { statusLines.push_back(text); });
        // Bound after the logger and the status line are set, so that
        // CallbackTable::OnNewDeviceDetected in the tests reaches this station.
        station.BindCallbacks();
    }
    // The slot of kPort after one event in state.
    void Deliver(int state, int word) {
        station.SlotAt(2).OnJobState(state);
        // The port number, not a slot index, picks the slot, and the word is passed by address.
        CallbackTable::OnNewDeviceDetected(nullptr, kPort, &word, false);
    }
    // Gives the slot of kPort an OTP flag and then the mode word old (an
    // event 0x300 word seen in state 0).
    void Prime(bool otp, int old) {
        Slot &slot = station.SlotAt(2);
        slot.OnJobState(1);
        // The two words differ only in the nibble the U-boot cases turn into the OTP nibble: with
        // the flag, 0x311 in state 6 gives 0x6331 instead of 0x6321.
        slot.OnDeviceEvent(otp ? 0x331 : 0x301, 1);
        slot.BootRomJobCreated();
        slot.OnJobState(0);
        // An event seen in state 0 stores its word unchanged, so every case starts from this old
        // word unless the event rewrites it.
        slot.OnDeviceEvent(old, 1);
    }
    std::vector<std::string> Logged() const {
        // Only lines after this prefix are compared, so each case checks just the message of its
        // own event.
        return logger.After("[Port13]Tarrowin->OnNewDeviceDetected::");
    }

    StationContext context;
    vrdn::testing::RecordingLogger logger;
    RecordingLauncher launcher;
    Station station{context, Station::Sources{nullptr, nullptr, &launcher}};
    std::vector<std::string> statusLines;
};

struct EventCase {
    int word;
    int state;
    int bootMode;
    bool otp;
    int stateAfter;
    std::string action;
    uint32_t modeWord; // 0: unchanged (the old word stays)
    std::string log;
};

TEST_F(DeviceEventTest, EventsDriveTheSlot) {
    // Cases whose modeWord is 0 expect this stored word back untouched.
    constexpr uint32_t kOld = 0xE3AD;
    // A composed word puts the slot state in bits 12 to 15 and keeps the higher bits. For example,
    // 0x301 in state 4 gives 0x4301, and 0x02000331 in state 1 gives 0x02001331. On removal, state
    // 2 becomes 9; states 1, 8, 10 and 12 become 0; the rest keep their state.
    const EventCase cases[] = {
        // Arrival: idle or failed slots arrive; others keep their state.
        {0x101, 0, 1, false, 1, "", 0, "Device Arrival status:0."},
        {0x101, 9, 1, false, 1, "", 0, "Device Arrival status:9."},
        {0x101, 8, 1, false, 8, "", 0, "Device Arrival status:8."},
        {0x101, 2, 1, false, 2, "", 0, "Device Arrival status:2."},
        {0x104, 5, 1, false, 5, "", 0, "Device Arrival status:5."},
        // Program mode is only logged.
        {0x401, 1, 1, false, 1, "", 0, "FlashImage starts status:1."},
        // Boot ROM in 1, 4 or 5: a boot-ROM job with the composed word.
        {0x301, 1, 1, false, 1, "init2", 0x1301, "InitDownloadMode status:1."},
        {0x02000331, 1, 1, false, 1, "init2", 0x02001331, "InitDownloadMode status:1."},
        {0x301, 4, 1, false, 4, "init2", 0x4301, "InitDownloadMode status:4."},
        {0x304, 5, 1, false, 5, "init2", 0x5304, "InitDownloadMode status:5."},
        // State 6 with boot mode 3: the U-boot job, its OTP nibble from the slot's flag.
        {0x301, 6, 3, false, 6, "init2", 0x6321, "InitDownloadMode status:6."},
        {0x311, 6, 3, true, 6, "init2", 0x6331, "InitDownloadMode status:6."},
        // State 6 otherwise, or 7: the partition stage.
        {0x331, 6, 1, true, 6, "launch2", 0x6331, "FlashImage starts at status:6."},
        {0x301, 7, 3, false, 7, "launch2", 0x7301, "FlashImage starts at status:7."},
        // Boot ROM in any other state only rewrites the word.
        {0x301, 0, 1, false, 0, "", 0x0301, ""},
        {0x301, 8, 1, false, 8, "", 0x8301, ""},
        {0x301, 2, 1, false, 2, "", 0x2301, ""},
        // Removal.
        {0x200, 2, 1, false, 9, "", 0, "Device removed status:2."},
        {0x200, 3, 1, false, 3, "", 0, "Device removed status:3."},
        {0x200, 5, 1, false, 5, "", 0, "Device removed status:5."},
        {0x200, 7, 1, false, 7, "", 0, "Device removed status:7."},
        {0x200, 9, 1, false, 9, "", 0, "Device removed status:9."},
        {0x200, 8, 1, false, 0, "", 0, "Device removed status:8."},
        {0x200, 12, 1, false, 0, "", 0, "Device removed status:12."},
        {0x200, 1, 1, false, 0, "", 0, "Device removed status:1."},
        {0x200, 10, 1, false, 0, "", 0, "Device removed status:10."},
        // Other events change nothing.
        {0x501, 1, 1, false, 1, "", 0, ""},
        {0x001, 0, 1, false, 0, "", 0, ""},
    };
    for (const EventCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "word 0x" << c.word << " state " << std::dec << c.state);
        logger.Clear();
        launcher.calls.clear();
        station.Images().SetBootMode(c.bootMode);
        // Priming comes before the case's state, so each case starts from the same flag and word
        // whatever the previous case left behind.
        Prime(c.otp, kOld);
        Deliver(c.state, c.word);
        EXPECT_EQ(station.SlotAt(2).State(), c.stateAfter);
        // std::vector{c.action} deduces std::vector<std::string>, so the two sides of the
        // comparison have the same type.
        EXPECT_EQ(launcher.calls, c.action.empty() ? std::vector<std::string>{} : std::vector{c.action});
        EXPECT_EQ(station.SlotAt(2).ModeWord(), c.modeWord ? c.modeWord : kOld);
        EXPECT_EQ(Logged(), c.log.empty() ? std::vector<std::string>{} : std::vector{c.log});
        // Every line logged by an event, including removal, must be at Info severity.
        for (const auto &line : logger.Lines()) {
            EXPECT_EQ(line.severity, Severity::Info);
        }
    }
}

TEST_F(DeviceEventTest, UnknownPortsChangeNothingAndTheFirstSlotWinsADuplicate) {
    // Slot 6 now shares port 13 with slot 2. The lookup takes the lower slot, so only slot 2
    // arrives and only init2 is requested.
    station.SlotAt(6).Configure(kPort);
    int word = 0x101;
    // Port 99 belongs to no slot, so every slot stays in state 0.
    CallbackTable::OnNewDeviceDetected(nullptr, 99, &word, false);
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        EXPECT_EQ(station.SlotAt(slot).State(), 0);
    }
    CallbackTable::OnNewDeviceDetected(nullptr, kPort, &word, false);
    EXPECT_EQ(station.SlotAt(2).State(), 1);
    EXPECT_EQ(station.SlotAt(6).State(), 0);
    word = 0x301;
    CallbackTable::OnNewDeviceDetected(nullptr, kPort, &word, false);
    EXPECT_EQ(launcher.calls, std::vector<std::string>{"init2"});
}

TEST_F(DeviceEventTest, ConfigurationModeShowsArrivalsOnly) {
    // Fake texts render text IDs as literal strings, so the expected status lines can be written
    // out in full.
    station.MainTable() = fakes::LoadedTexts();
    station.SetConfigurationMode(true);
    const std::pair<int, std::string> cases[] = {
        {0x101, "COM T10000011 7 T10000012"},
        {0x104, "Winusb T10000011 7 T10000012"},
        {0x102, ""},
    };
    for (const auto &[word, line] : cases) {
        statusLines.clear();
        int value = word;
        // Port 7 belongs to no slot, yet arrivals still produce a status line. A 0x102 event
        // produces one empty line.
        CallbackTable::OnNewDeviceDetected(nullptr, 7, &value, false);
        EXPECT_EQ(statusLines, std::vector<std::string>{line});
    }
    statusLines.clear();
    // In configuration mode, removal, boot-ROM and program events leave state 2 as it is, request
    // nothing and log nothing.
    for (int word : {0x200, 0x301, 0x401}) {
        int value = word;
        station.SlotAt(2).OnJobState(2);
        CallbackTable::OnNewDeviceDetected(nullptr, kPort, &value, false);
        EXPECT_EQ(station.SlotAt(2).State(), 2);
    }
    EXPECT_TRUE(statusLines.empty());
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_TRUE(logger.Lines().empty());
}

TEST_F(DeviceEventTest, NothingHappensOnceClosing) {
    station.Close();
    // After Close, neither a boot-ROM event nor a removal acts; a removal in state 2 would
    // otherwise give state 9.
    Deliver(1, 0x301);
    Deliver(2, 0x200);
    EXPECT_EQ(station.SlotAt(2).State(), 2);
    EXPECT_TRUE(launcher.calls.empty());
}

} // namespace
} // namespace tarrowin
