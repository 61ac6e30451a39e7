/*
 * Holds station-wide data: port settings with fixed defaults, slot records with OTP false and
 * error 0, and its own loader source and stage. The newest instance is registered in g_current for
 * Current() to return. The destructor frees the jobs before anything else, then restores the
 * previous instance, but only if this one is still current. Device error and state callbacks are
 * matched to a slot by port, and the code or state is written straight into that slot's record.
 */
#include "tarrowin/StationState.h"

#include "tarrowin/LoaderSource.h"
#include "tarrowin/PartitionStage.h"

namespace tarrowin {

namespace {
std::atomic<StationState *> g_current{nullptr};
} // namespace

StationState::StationState()
    : ownLoaders_(std::make_unique<LoaderManagerSource>()), ownStage_(std::make_unique<FlashDeviceStage>()) {
    loaders = ownLoaders_.get();
    stage = ownStage_.get();
    portSetting.portNumber = 1;
    portSetting.baudRate = kDefaultBaudRate;
    portSetting.parity = 0;
    portSetting.dataBits = kDefaultDataBits;
    portSetting.stopBits = 0;
    portSetting.flowControl = 0;
    portSetting.portKind = Port::kKindUnknown;
    for (SlotRecord &slot : slots) {
        slot.otp.store(false, kSlotOrder);
        slot.lastError.store(0, kSlotOrder);
    }
    // The instance it replaces is kept so the destructor can restore it, which lets instances
    // nest.
    previous_ = g_current.exchange(this);
}

StationState::~StationState() {
    // Jobs go before the rest: their threads may still report into the slots.
    for (auto &job : jobs) {
        job.reset();
    }
    retired.clear();
    StationState *self = this;
    // If a later instance has taken g_current since, the compare fails and that instance stays
    // current.
    g_current.compare_exchange_strong(self, previous_);
}

StationState *StationState::Current() { return g_current.load(); }

// Port 0 never matches, so a slot with no port is never found.
int StationState::FindSlot(int port) const {
    for (int index = 0; index < kSlotCount; ++index) {
        if (slots[index].Port() == port && port != 0) {
            return index;
        }
    }
    return -1;
}

// The code is stored exactly as given; the slot's state is not changed.
void StationState::OnDeviceError(unsigned port, unsigned long code) {
    const int index = FindSlot(static_cast<int>(port));
    if (index >= 0) {
        slots[index].lastError.store(static_cast<int>(code), kSlotOrder);
    }
}

void StationState::OnDeviceState(unsigned port, int state) {
    const int index = FindSlot(static_cast<int>(port));
    if (index >= 0) {
        slots[index].SetState(state);
    }
}

} // namespace tarrowin
