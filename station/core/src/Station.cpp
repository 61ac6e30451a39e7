/*
 * Connects device, job and progress callbacks to the station's nine-style slot array by port. Each
 * callback is routed to the slot that owns the port. A device event's transition is logged, and
 * its action is handed to the launcher. The loader source, partition stage and launcher may be
 * injected through Sources; for any not given, the station uses objects it owns. In configuration
 * mode, device events only put an arrival notice on the status line, and slots are left alone.
 */
#include "tarrowin/Station.h"

#include <cstdio>

#include "tarrowin/CallbackTable.h"
#include "tarrowin/CellText.h"
#include "tarrowin/LoaderSource.h"
#include "tarrowin/PartitionStage.h"
#include "tarrowin/StationLog.h"
#include "tarrowin/TextIds.h"
#include "vrdn/formats/DeviceInfoWord.h"

namespace tarrowin {

namespace {
constexpr size_t kStatusTextSize = 100;
} // namespace

// With empty Sources, the station owns its loader source and stage and uses its own starter as the
// launcher.
Station::Station(StationContext &context) : Station(context, Sources()) {}

// Each injected pointer wins. An owned loader source or stage is created only when the matching
// source is null.
Station::Station(StationContext &context, Sources sources)
    : context_(context), ownLoaders_(sources.loaders ? nullptr : std::make_unique<LoaderManagerSource>()),
      ownStage_(sources.stage ? nullptr : std::make_unique<FlashDeviceStage>()),
      loaders_(sources.loaders ? sources.loaders : ownLoaders_.get()),
      stage_(sources.stage ? sources.stage : ownStage_.get()), starter_(*this),
      launcher_(sources.launcher ? sources.launcher : &starter_) {
    BindCallbacks();
}

// Unbinding comes first, so the callback table no longer sends events into this station while its
// jobs are freed.
Station::~Station() {
    CallbackTable::Unbind(*this);
    // Jobs go before the rest: their threads may still report into the slots.
    starter_.FreeAll();
}

void Station::BindCallbacks() { CallbackTable::Bind(*this); }

void Station::SetStatusLine(std::function<void(const std::string &)> statusLine) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    statusLine_ = std::move(statusLine);
}

// Port 0 never matches, so an unassigned slot is never found; -1 means no slot has the port.
int Station::FindSlot(int port) const {
    for (int index = 0; index < kSlotCount; ++index) {
        if (port != 0 && slots_[index].Port() == port) {
            return index;
        }
    }
    return -1;
}

// For any port kind other than WinUSB or COM, the text stays empty. Longer texts are cut at 99
// characters.
void Station::ShowArrivalInConfiguration(int port, DeviceInfoWord word) {
    char text[kStatusTextSize] = {};
    const std::string before = TextOf(mainTable_, text::kArrivalBefore);
    const std::string after = TextOf(mainTable_, text::kArrivalAfter);
    using Info = vrdn::formats::DeviceInfoWord;
    const uint32_t kind = Info(static_cast<uint32_t>(word)).PortKind();
    if (kind == Info::kPortKindWinUsb) {
        std::snprintf(text, sizeof text, "Winusb %s %d %s", before.c_str(), port, after.c_str());
    } else if (kind == Info::kPortKindCom) {
        std::snprintf(text, sizeof text, "COM %s %d %s", before.c_str(), port, after.c_str());
    }
    // The callback runs under the same mutex that SetStatusLine takes, so it cannot be replaced
    // during the call.
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (statusLine_) {
        statusLine_(text);
    }
}

// Order: a closing starter drops every event, configuration mode only shows arrivals, and an
// unknown port is ignored.
void Station::OnDeviceEvent(int port, DeviceInfoWord word) {
    if (starter_.Closing()) {
        return;
    }
    if (ConfigurationMode()) {
        if (vrdn::formats::DeviceInfoWord(static_cast<uint32_t>(word)).Event() == Slot::Arrival) {
            ShowArrivalInConfiguration(port, word);
        }
        return;
    }
    const int index = FindSlot(port);
    if (index < 0) {
        return;
    }
    const Slot::Transition transition = slots_[index].OnDeviceEvent(word, images_.GetBootMode());
    if (transition.log) {
        StationLog(Logger(), Severity::Info, __LINE__, "[Port%d]Tarrowin->OnNewDeviceDetected::%s status:%d.",
                   port, transition.log, transition.before);
    }
    // The action runs after Slot::Apply has returned and released the slot's lock.
    switch (transition.action) {
    case Slot::Action::StartBootRomJob:
        launcher_->InitDownloadModeThreads(index);
        break;
    case Slot::Action::StartPartitionJob:
        launcher_->LaunchDownload(index);
        break;
    case Slot::Action::None:
        break;
    }
}

void Station::OnDeviceError(unsigned port, unsigned long code) {
    const int index = FindSlot(static_cast<int>(port));
    if (index >= 0) {
        slots_[index].OnJobError(static_cast<int>(code));
    }
}

void Station::OnDeviceState(unsigned port, int state) {
    const int index = FindSlot(static_cast<int>(port));
    if (index >= 0) {
        slots_[index].OnJobState(state);
    }
}

// The total is read on each call, and the slot ignores progress while it is zero or less.
void Station::OnProgress(int port, unsigned bytes) {
    const int index = FindSlot(port);
    if (index >= 0) {
        slots_[index].OnProgress(bytes, TotalBytes());
    }
}

} // namespace tarrowin
