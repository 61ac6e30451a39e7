#include "HandlerDispatch.h"

#include <array>
#include <cstddef>

#include "AudioParmHandler.h"
#include "DcEstimationHandlers.h"
#include "EqualizerHandlers.h"
#include "GpioKeymapHandlers.h"
#include "SingleValueHandlers.h"
#include "TableStartHandler.h"

#include "BandClassHandlers.h"
#include "CalibrationTableHandlers.h"
#include "ClassMarkHandlers.h"
#include "CommandListHandlers.h"
#include "ConversionTableHandlers.h"
#include "FilterTableHandlers.h"
#include "GpioTimingHandlers.h"
#include "IdentityHandlers.h"
#include "SequencingHandlers.h"
#include "SynthesizerHandlers.h"
#include "TxPowerAdjustHandler.h"
#include "TxPowerHandlers.h"
#include "TxProfileHandlers.h"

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

    // RF keyword families.
    Process_MSTYPE,               // MsType
    Process_RFIC,                 // Rfic
    Process_IMEI,                 // Imei
    Process_BT_DEVICE_ADDR,       // BtDeviceAddr
    Process_PHONE_NAME,           // PhoneName
    Process_NAMED_WORD,           // NamedWord
    Process_CLASS_CRYPTO,         // ClassCrypto
    Process_CHANNEL_MODE,         // ChannelMode
    Process_PREF_CHAN_MODE,       // PrefChanMode
    Process_CLASS_UMTS_BAND_MCAP, // UmtsBandMcap
    Process_CLASS_RF_BAND,        // RfBand
    Process_COMMAND_LIST,         // CommandList
    Process_FREQ,                 // Freq
    Process_AGC,                  // Agc
    Process_SYSGAIN,              // Sysgain
    Process_TX_OFFSET_SCALE,      // TxOffsetScale
    Process_FREQ_IF,              // FreqIf
    Process_SMARTI_PM_LUXO,       // SmartiPmLuxo
    Process_ACTION_SEQ,           // ActionSeq
    Process_FREQ_INVERSION,       // FreqInversion
    Process_STEP_LIST,            // StepList
    Process_TRACK_TIME,           // TrackTime
    Process_TRACK_TIME2,          // TrackTime2
    Process_TRACK_FREQ,           // TrackFreq
    Process_OFFSET_LIST,          // OffsetList
    Process_ACTIVE_GPIO,          // ActiveGpio
    Process_BIQUAD_FILTER,        // BiquadFilter
    Process_MODE_WORDS,           // ModeWords
    Process_CAL_ADC_TEMP,         // CalAdcTemp
    Process_CAL_TEMP_DELTA,       // CalTempDelta
    Process_AUDIO_ALIGN,          // AudioAlign
    Process_TXSCALE_WORDS,        // TxscaleWords
    Process_TXSCALE_TABLE,        // TxscaleTable
    Process_BATT_TABLE,           // BattTable
    Process_RXLEV_COMP,           // RxlevComp
    Process_CONVERT_TABLE,        // ConvertTable
    Process_TX_OLC_PARM,          // TxOlcParm
    Process_TX_POWER_PARM,        // TxPowerParm
    Process_TX_TRDR,              // TxTrdr
    Process_TX_TA_ADJUST,         // TxTaAdjust
    Process_LEVEL_SELECT,         // LevelSelect
    Process_TX_PROFILE,           // TxProfile
    Process_TX_POWER_ADJUST,      // TxPowerAdjust
    Process_TX_GPIO,              // TxGpio
    Process_RX_GPIO,              // RxGpio

    // Audio, coefficient, GPIO, key map and table-start families.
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
