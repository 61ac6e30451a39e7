#pragma once
#include <cstdint>

namespace vrdn::sysparm {

// Where an audio keyword's values live: the 18 audio mode records of 1436
// bytes from 44592, or the 9 codec records of 108 bytes from 70440.
enum class AudioRecord : uint8_t { Audio, Codec };

inline constexpr uint32_t kAudioRecordBase = 44592;
inline constexpr uint32_t kAudioRecordSize = 1436;
inline constexpr uint32_t kCodecRecordBase = 70440;
inline constexpr uint32_t kCodecRecordSize = 108;

// How a keyword's line is read, stored, printed and answered.
enum class AudioClass : uint8_t {
    PerMode,      // one value per mode
    ModeValues,   // mode, then values in order
    StableCoef,   // mode and two values, printed in hexadecimal
    Sections,     // mode, then two reversed sections of five coefficients
    Groups,       // mode, group 1..7, five reversed coefficients
    VolumeTriple, // mode, volume step, low, mid and high
    VolumeStep,   // mode, volume step, one value
    Hangover,     // one value for modes 0..8
    ModeName,     // the name of modes 0..8
    BlockSize,    // echo canceller block size B and its derived words
    EchoLength,   // echo length L and its derived words
    Divisor,      // expander U or sidetone B: value and 16384 / value six bytes on
    DivisorUpper, // the same for modes 9..17 from tokens 9..17
    Dividend,     // expander C: value and C * 32768 / divisor (divisor two bytes before, result two after)
};

// The bounds a value token is read with.
enum class AudioValue : uint8_t { Word, Byte, Bit, Tri, UpTo65525, Signed, Long };

// The repeat mark array a keyword's lines are checked against.
enum class AudioMark : uint8_t {
    None,
    CngFilter,
    FarInFilter,
    StableCoef,
    VoiceDac,
    VoiceAdc,
    VoiceAdcD1,
    VoiceAdcD2
};

// Print and get variations of the per-mode form.
enum AudioFlag : uint8_t {
    kPrintSigned = 1,    // values printed as signed words
    kBlankLineFirst = 2, // the line starts with a line feed
    kNoLineEnd = 4,      // the line ends without a line feed
    kOneAboveZero = 8,   // any value above 0 prints as 1
    kDoubleLineEnd = 16, // the line ends with two line feeds
    kTwoTabs = 32,       // two tabs before the first value
    kNoGet = 64,         // get answers 2
};

// The section layouts of the three filter keywords.
enum class SectionStyle : uint8_t { None, CngFilter, FarInFilter, CompBiquad };

struct AudioField {
    const char *name = nullptr;
    AudioClass kind = AudioClass::PerMode;
    AudioRecord record = AudioRecord::Audio;
    uint16_t offset = 0;
    uint8_t values = 1; // per mode, group or volume step
    uint8_t modes = 18;
    AudioValue value = AudioValue::Word;
    uint8_t flags = 0;
    AudioMark mark = AudioMark::None;
    SectionStyle style = SectionStyle::None;
    const char *heading = nullptr;

    constexpr bool Has(AudioFlag flag) const { return (flags & flag) != 0; }
    // The number of value tokens a line of the keyword carries.
    constexpr int LineTokens() const {
        switch (kind) {
        case AudioClass::ModeValues:
        case AudioClass::StableCoef:
        case AudioClass::Sections:
            return 1 + values;
        case AudioClass::Groups:
        case AudioClass::VolumeTriple:
        case AudioClass::VolumeStep:
            return 2 + values;
        case AudioClass::Hangover:
        case AudioClass::ModeName:
            return 1;
        default:
            return modes;
        }
    }
    constexpr uint32_t RecordBase(uint32_t mode) const {
        return record == AudioRecord::Audio ? kAudioRecordBase + kAudioRecordSize * mode
                                            : kCodecRecordBase + kCodecRecordSize * mode;
    }
};

// Volume table: one 18-byte entry per step 0..10 from record offset 1216.
inline constexpr uint32_t kVolumeSteps = 11;
inline constexpr uint32_t kVolumeEntryBytes = 18;

} // namespace vrdn::sysparm
