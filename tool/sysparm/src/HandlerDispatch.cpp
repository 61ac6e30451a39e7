#include "HandlerDispatch.h"

#include <array>
#include <cstddef>

#include "AudioParmHandler.h"
#include "DcEstimationHandlers.h"
#include "EqualizerHandlers.h"
#include "GpioKeymapHandlers.h"
#include "SingleValueHandlers.h"
#include "TableStartHandler.h"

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
    Process_AUDIO_PARM,         // AudioParm
    Process_TABLE_START,        // TableStart
    Process_THRESH_SNR_DC_EST,  // ThreshSnrDcEst
    Process_WGH_LMMSE_DC_EST,   // WghLmmseDcEst
    Process_ADAP_FIR_DC_EST,    // AdapFirDcEst
    Process_IIR_COEF,           // IirCoef
    Process_EQ_PATH_GAIN,       // EqPathGain
    Process_EQ_PATH_OFFSET,     // EqPathOffset
    Process_GPIO,               // Gpio
    Process_KEYMAP,             // Keymap
};
} // namespace

KeywordHandler HandlerFor(HandlerId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < kHandlers.size() ? kHandlers[index] : nullptr;
}

} // namespace vrdn::sysparm
