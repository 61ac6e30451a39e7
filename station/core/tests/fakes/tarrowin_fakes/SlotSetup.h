#pragma once
// Brings a slot to the wanted fields through the events that set them.

#include "tarrowin/Slot.h"

namespace tarrowin::fakes {

inline void SetSlot(Slot &slot, int state, int percent = 0, int lastError = 0, bool otp = false) {
    slot.OnJobState(1);
    slot.OnDeviceEvent(otp ? 0x331 : 0x301, 1); // a boot-ROM report, OTP state 3 or 0
    slot.BootRomJobCreated();
    slot.OnProgress(static_cast<unsigned>(percent), 100);
    slot.OnJobError(lastError);
    slot.OnJobState(state);
}

} // namespace tarrowin::fakes
