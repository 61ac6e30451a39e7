#pragma once
#include <cstdint>

#include "ImageLayout.h"

namespace vrdn::sysparm {

// How a row's values are written on a line and stored.
enum KeywordFormat : int32_t {
    FORMAT_COMMENT = 0,
    FORMAT_U16 = 1,
    FORMAT_S16 = 2,
    FORMAT_U32 = 3,
    FORMAT_S32 = 4,
    FORMAT_HANDLER = 5,
    FORMAT_CONTROL = 6,
    FORMAT_U16_ARRAY = 7,
    FORMAT_S16_ARRAY = 8,
    FORMAT_U32_ARRAY = 9,
    FORMAT_S32_ARRAY = 10,
    FORMAT_STRING = 11,
};

// Whether a keyword must appear in a parameter source.
enum KeywordUsage : int32_t {
    USAGE_OBSOLETE = 0,
    USAGE_OPTIONAL = 1,
    USAGE_WARN = 2,
    USAGE_REQUIRED = 3,
    USAGE_CONDITIONAL = 4,
};

// The keyword handler of a row of format 5. The dispatch table maps each id
// to its function; an id whose handler is not built maps to none, which the
// engine answers as a row without a handler.
enum class HandlerId : uint16_t {
    None = 0,
    MsOpmode,
    MsPrefService,
    LdoValue,
    PmuUsbRcCurrent,
    PmuReg,
    FfsSdSlotNum,
    SimProfile,
    AudioParm,
    TableStart,
    MsType,
    Rfic,
    Imei,
    BtDeviceAddr,
    PhoneName,
    NamedWord,
    ClassCrypto,
    ChannelMode,
    PrefChanMode,
    UmtsBandMcap,
    RfBand,
    CommandList,
    Freq,
    Agc,
    Sysgain,
    TxOffsetScale,
    FreqIf,
    SmartiPmLuxo,
    ActionSeq,
    FreqInversion,
    StepList,
    TrackTime,
    TrackTime2,
    TrackFreq,
    OffsetList,
    ActiveGpio,
    BiquadFilter,
    ModeWords,
    CalAdcTemp,
    CalTempDelta,
    AudioAlign,
    TxscaleWords,
    TxscaleTable,
    BattTable,
    RxlevComp,
    ConvertTable,
    TxOlcParm,
    TxPowerParm,
    TxTrdr,
    TxTaAdjust,
    LevelSelect,
    TxProfile,
    TxPowerAdjust,
    TxGpio,
    RxGpio,
    // audio, coefficient, GPIO, key map and table-start handlers
    ThreshSnrDcEst,
    WghLmmseDcEst,
    AdapFirDcEst,
    IirCoef,
    EqPathGain,
    EqPathOffset,
    Gpio,
    Keymap,
    Count,
};

// Where a row's values go: a place in one image, or a handler.
struct KeywordTarget {
    ImageKind image = ImageKind::Independent;
    uint32_t offset = 0;
    HandlerId handler = HandlerId::None;
};

// Values of paramCount from this one up mean any number of values.
inline constexpr uint8_t kAnyCount = 128;

// One row of the keyword table. The read count lives beside the table in the
// compiler state, so the table itself stays constant.
struct KeywordEntry {
    const char *name = nullptr;
    int32_t keywordId = 0;
    int32_t usage = USAGE_REQUIRED;
    uint8_t multiple = 0;
    uint8_t paramCount = 1;
    int32_t lowerBound = 0;
    int32_t upperBound = 0;
    int32_t format = FORMAT_HANDLER;
    KeywordTarget target;

    constexpr bool TakesAnyCount() const { return paramCount >= kAnyCount; }
    constexpr bool IsDirect() const {
        return format != FORMAT_COMMENT && format != FORMAT_HANDLER && format != FORMAT_CONTROL;
    }
};

} // namespace vrdn::sysparm
