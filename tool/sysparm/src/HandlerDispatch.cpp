#include "HandlerDispatch.h"

#include <array>
#include <cstddef>

#include "SingleValueHandlers.h"

namespace vrdn::sysparm {

namespace {
// Indexed by HandlerId. Handlers that arrive with later keyword groups stay
// empty here until they exist; their rows answer as rows without a handler.
constexpr std::array<KeywordHandler, static_cast<std::size_t>(HandlerId::Count)> kHandlers = {
    nullptr,                    // None
    Process_MS_OPMODE,          // MsOpmode
    Process_MS_PREF_SERVICE,    // MsPrefService
    Process_LDO_VALUE,          // LdoValue
    Process_PMU_USB_RC_CURRENT, // PmuUsbRcCurrent
    Process_PMU_REG,            // PmuReg
    Process_FFS_SD_SLOT_NUM,    // FfsSdSlotNum
    Process_SIM_PROFILE,        // SimProfile
    nullptr,                    // AudioParm
    nullptr,                    // TableStart
};
} // namespace

KeywordHandler HandlerFor(HandlerId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < kHandlers.size() ? kHandlers[index] : nullptr;
}

} // namespace vrdn::sysparm
