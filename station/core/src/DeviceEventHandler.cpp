/*
 * Handles the device library's device events for the station. The handler built last becomes the
 * current one, and the free callback forwards to it. Events are dropped once the station is
 * closing, and in configuration mode only arrivals reach the status line. Otherwise the slot's
 * state before the event and the event itself decide the new state, the stored mode word and
 * whether the launcher starts download-mode threads or the download.
 */
#include "tarrowin/DeviceEventHandler.h"

#include <atomic>
#include <cstdio>

#include "kestrant/IJobEventSink.h"
#include "tarrowin/CellText.h"
#include "tarrowin/ModeWord.h"
#include "tarrowin/StationLog.h"
#include "tarrowin/TextIds.h"

namespace tarrowin {

namespace {

std::atomic<DeviceEventHandler *> g_current{nullptr};

constexpr int kUBootBootMode = 3;
constexpr size_t kStatusTextSize = 100;

} // namespace

DeviceEventHandler::DeviceEventHandler(StationState &station, IJobLauncher &launcher)
    : station_(station), launcher_(launcher), previous_(g_current.exchange(this)) {}

DeviceEventHandler::~DeviceEventHandler() {
    DeviceEventHandler *self = this;
    g_current.compare_exchange_strong(self, previous_);
}

DeviceEventHandler *DeviceEventHandler::Current() { return g_current.load(); }

void DeviceEventHandler::ShowArrivalInConfiguration(int port, DeviceInfoWord word) {
    // The buffer starts zeroed, so a kind that is neither WinUSB nor COM puts empty text on the
    // status line.
    char text[kStatusTextSize] = {};
    const std::string before = TextOf(station_.mainTable, text::kArrivalBefore);
    const std::string after = TextOf(station_.mainTable, text::kArrivalAfter);
    const int kind = mode::Kind(static_cast<uint32_t>(word));
    if (kind == Port::kKindWinusb) {
        std::snprintf(text, sizeof text, "Winusb %s %d %s", before.c_str(), port, after.c_str());
    } else if (kind == Port::kKindCom) {
        std::snprintf(text, sizeof text, "COM %s %d %s", before.c_str(), port, after.c_str());
    }
    if (station_.statusLine) {
        station_.statusLine(text);
    }
}

void DeviceEventHandler::OnNewDeviceDetected(int port, DeviceInfoWord word) {
    {
        std::lock_guard<std::mutex> lock(station_.mutex);
        // closing is read under the station mutex, the same mutex under which shutdown sets it.
        if (station_.closing.load()) {
            return;
        }
    }
    const int event = word & static_cast<int>(mode::kEventMask);
    if (station_.configurationMode.load()) {
        if (event == DeviceWord::Arrived) {
            ShowArrivalInConfiguration(port, word);
        }
        return;
    }
    // Ports that no slot is bound to are ignored.
    const int index = station_.FindSlot(port);
    if (index < 0) {
        return;
    }
    SlotRecord &slot = station_.slots[index];
    // The state is read once, and every choice and log line below uses this value.
    const int state = slot.State();
    ILogger *logger = station_.Logger();
    // "<what> status:<S>." with the slot's state before the event.
    auto status = [&](const char *what) {
        StationLog(logger, Severity::Info, __LINE__, "[Port%d]Tarrowin->OnNewDeviceDetected::%s status:%d.",
                   port, what, state);
    };
    const uint32_t modeWord = mode::Compose(state, word);
    switch (event) {
    case DeviceWord::Arrived:
        status("Device Arrival");
        // Only an idle or failed slot becomes arrived, so a phone coming back between boot stages
        // keeps its stage.
        if (state == PortState::Idle || state == PortState::Failed) {
            slot.SetState(PortState::Arrived);
        }
        return;
    case DeviceWord::Program:
        status("FlashImage starts");
        return;
    case DeviceWord::BootRom:
        // From the arrived, OTP-written or preloader stage, the boot-ROM word starts the
        // download-mode threads with the composed mode word.
        if (state == PortState::Arrived || state == PortState::OtpWritten ||
            state == PortState::PreloaderLoaded) {
            status("InitDownloadMode");
            slot.modeWord.store(modeWord, kSlotOrder);
            launcher_.InitDownloadModeThreads(index);
        } else if (state == PortState::FlashDriverLoaded && station_.images.GetBootMode() == kUBootBootMode) {
            status("InitDownloadMode");
            slot.modeWord.store(mode::ForUBoot(modeWord, slot.otp.load(kSlotOrder)), kSlotOrder);
            launcher_.InitDownloadModeThreads(index);
        } else if (state == PortState::FlashDriverLoaded || state == PortState::UBootLoaded) {
            status("FlashImage starts at");
            slot.modeWord.store(modeWord, kSlotOrder);
            launcher_.LaunchDownload(index);
        } else {
            // In any other state the word is only stored.
            slot.modeWord.store(modeWord, kSlotOrder);
        }
        return;
    case DeviceWord::Removed:
        status("Device removed");
        // A removal during work fails the slot; the stages between boot-ROM steps and a failed
        // slot keep their state, and everything else goes back to idle.
        if (state == PortState::Working) {
            slot.SetState(PortState::Failed);
        } else if ((state >= 3 && state <= PortState::UBootLoaded) || state == PortState::Failed) {
            // Between boot-ROM stages the phone leaves and comes back.
        } else {
            slot.SetState(PortState::Idle);
        }
        return;
    default:
        return;
    }
}

void OnNewDeviceDetected(void *, int port, DeviceInfoWord *word, bool) {
    DeviceEventHandler *handler = DeviceEventHandler::Current();
    // With no current handler or a null word, the event is dropped.
    if (handler && word) {
        handler->OnNewDeviceDetected(port, *word);
    }
}

} // namespace tarrowin
