/*
 * Stores one parse or set line of an audio keyword into the independent image. ParseAudioLine
 * builds one AudioLine per call, and Store checks the token count and then dispatches on
 * field_.kind to a single store routine. Each mode's word is addressed as field_.RecordBase(mode)
 * + offset, Read applies the range that field_.value selects, and Put writes 32 bits for Long
 * fields and 16 bits otherwise. Block size and echo length also fill derived words at fixed
 * offsets 874..892 of each record, and echo length reads word 876, which only block size writes.
 * Repeat warnings share the mark arrays in state_.audioMarks across lines.
 */
#include "AudioLineParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "AudioParmHandler.h"
#include "CoefficientBlock.h"
#include "LineValues.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {

namespace {
// Every block-size line rewrites these four fixed words, two bytes apart, starting at this byte.
constexpr uint32_t kFixedEchoWords = 34926;
constexpr std::array<uint16_t, 4> kFixedEchoValues = {3968, 1, 2, 3};
// A mode name is copied into the records of modes 0..8, each copy with its own mode digit.
constexpr uint32_t kNamedModes = 9;
// At most 14 name characters are kept; the text buffer adds room for the mode digit and a
// terminating 0.
constexpr std::size_t kNameChars = 14;
// DivisorUpper lines store modes from 9 up and leave the lower modes untouched.
constexpr uint32_t kUpperModesFirst = 9;
// Group numbers on a line run 1..7 and are stored as 0..6.
constexpr uint32_t kGroups = 7;

// One audio line being stored.
class AudioLine {
public:
    // image_ is taken from state.Independent() once, and position_ must be non-null because
    // failures write through it; ParseAudioLine supplies a local when the caller passes none.
    AudioLine(CompilerState &state, const AudioField &field, uint16_t row, char **tokens, int count,
              int *position)
        : state_(state), field_(field), row_(row), values_(tokens, count), tokens_(tokens),
          position_(position), image_(state.Independent()) {}

    int Store();

private:
    // The accepted range depends on field_.value. For example, Tri accepts 0..2 and the default
    // accepts 0..65535. A Signed16 result comes back widened into the unsigned return.
    uint32_t Read(int index);
    // The value is truncated to 16 bits unless the field is Long.
    void Put(uint32_t at, uint32_t value);
    // Reads as 0 when the image yields no value at this address.
    uint16_t Word(uint32_t at) const { return image_.GetU16(at).value_or(0); }
    uint32_t At(uint32_t mode, uint32_t offset) const { return field_.RecordBase(mode) + offset; }
    // On failure, records index + 2 as the error position, the same offset Store uses for a short
    // line.
    bool TakeIndex(int index, uint32_t lowest, uint32_t highest, uint32_t *out);
    // A zero divisor gives 0 and a warning instead of a division.
    uint16_t Quotient(uint32_t mode, int32_t dividend, uint16_t divisor);
    std::span<uint8_t> Marks();

    int StoreModeName();
    void StoreBlockSize();
    void StoreEchoLength();
    void StoreDivisors(uint32_t firstMode);
    void StoreDividends();
    int StoreModeValues();
    int StoreSections();
    int StoreGroups();
    int StoreVolume();

    CompilerState &state_;
    const AudioField &field_;
    uint16_t row_;
    LineValues values_;
    char **tokens_;
    int *position_;
    ImageView image_;
};

uint32_t AudioLine::Read(int index) {
    switch (field_.value) {
    case AudioValue::Byte:
        return values_.Unsigned(index, 0, 255);
    case AudioValue::Bit:
        return values_.Unsigned(index, 0, 1);
    case AudioValue::Tri:
        return values_.Unsigned(index, 0, 2);
    case AudioValue::UpTo65525:
        return values_.Unsigned(index, 0, 65525);
    case AudioValue::Signed:
        return values_.Signed16(index);
    case AudioValue::Long:
        return values_.Unsigned32(index);
    default:
        return values_.Unsigned(index, 0, 65535);
    }
}

void AudioLine::Put(uint32_t at, uint32_t value) {
    if (field_.value == AudioValue::Long) {
        image_.PutU32(at, value);
    } else {
        image_.PutU16(at, static_cast<uint16_t>(value));
    }
}

bool AudioLine::TakeIndex(int index, uint32_t lowest, uint32_t highest, uint32_t *out) {
    if (values_.Index(index, lowest, highest, out)) {
        return true;
    }
    *position_ = index + 2;
    return false;
}

// Integer division truncates before the cast to 16 bits; for example, 16384 / 3 gives 5461.
uint16_t AudioLine::Quotient(uint32_t mode, int32_t dividend, uint16_t divisor) {
    if (divisor == 0) {
        state_.ReportPrintf("WARNING: Parameter %s (audio mode %d) divides by zero; derived word set to 0.",
                            field_.name, static_cast<int>(mode));
        return 0;
    }
    return static_cast<uint16_t>(dividend / static_cast<int32_t>(divisor));
}

// Picks the repeat-mark array of this field. The four voice marks index voiceGroups by their
// distance from VoiceDac, so they must stay consecutive in this enum order. Any other mark gives
// an empty span, which the warn functions ignore.
std::span<uint8_t> AudioLine::Marks() {
    AudioRepeatMarks &marks = state_.audioMarks;
    switch (field_.mark) {
    case AudioMark::CngFilter:
        return marks.cngFilter;
    case AudioMark::FarInFilter:
        return marks.farInFilter;
    case AudioMark::StableCoef:
        return marks.stableCoefThresh;
    case AudioMark::VoiceDac:
    case AudioMark::VoiceAdc:
    case AudioMark::VoiceAdcD1:
    case AudioMark::VoiceAdcD2:
        return marks.voiceGroups[static_cast<std::size_t>(field_.mark) -
                                 static_cast<std::size_t>(AudioMark::VoiceDac)];
    default:
        return {};
    }
}

// Underscores become spaces, and the first 14 characters get a mode digit and a 0 for each of
// modes 0..8. For example, HAND_SET is stored as "HAND SET0" through "HAND SET8". An overlong name
// is still stored truncated but reports out of range at position 2.
int AudioLine::StoreModeName() {
    const char *name = tokens_[0];
    const std::size_t length = std::strlen(name);
    std::array<uint8_t, kNameChars + 2> text{};
    const std::size_t used = std::min(length, kNameChars);
    for (std::size_t i = 0; i < used; ++i) {
        text[i] = static_cast<uint8_t>(name[i] == '_' ? ' ' : name[i]);
    }
    for (uint32_t mode = 0; mode < kNamedModes; ++mode) {
        text[used] = static_cast<uint8_t>('0' + mode);
        text[used + 1] = 0;
        image_.PutBytes(At(mode, field_.offset), std::span<const uint8_t>(text.data(), used + 2));
    }
    if (length > kNameChars) {
        *position_ = 2;
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    return TOKENSTATUS_GOOD;
}

// For each mode, b is stored at 876, (b+3)*128 at 880, 160/(b+1)-1 at 882 and (b+1)/8 at 878. For
// example, b = 7 gives 1280, 19 and 1. Because b is read as an unsigned word, b+1 is never 0.
void AudioLine::StoreBlockSize() {
    for (std::size_t i = 0; i < kFixedEchoValues.size(); ++i) {
        image_.PutU16(kFixedEchoWords + 2 * i, kFixedEchoValues[i]);
    }
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        const auto b = static_cast<int32_t>(static_cast<uint16_t>(Read(static_cast<int>(mode))));
        image_.PutU16(At(mode, 876), static_cast<uint16_t>(b));
        image_.PutU16(At(mode, 880), static_cast<uint16_t>((b + 3) * 128));
        image_.PutU16(At(mode, 882), static_cast<uint16_t>(160 / (b + 1) - 1));
        image_.PutU16(At(mode, 878), static_cast<uint16_t>((b + 1) / 8));
    }
}

// Uses word 876 stored by the block-size line, so that line must come first. For example, l = 64
// and b = 7 give t = 70 at 886 and (70+3)*128 = 9344 at 892. Words 888, 884 and 890 get the
// constants 4, 5 and 16383. Printing this row later replaces 888.
void AudioLine::StoreEchoLength() {
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        const auto l = static_cast<int32_t>(static_cast<uint16_t>(Read(static_cast<int>(mode))));
        const int32_t t = l + Word(At(mode, 876)) - 1;
        image_.PutU16(At(mode, 874), static_cast<uint16_t>(l));
        image_.PutU16(At(mode, 886), static_cast<uint16_t>(t));
        image_.PutU16(At(mode, 892), static_cast<uint16_t>((t + 3) * 128));
        image_.PutU16(At(mode, 888), 4);
        image_.PutU16(At(mode, 884), 5);
        image_.PutU16(At(mode, 890), 65535 / 4);
    }
}

// The token index equals the mode number, so an upper-mode line reads its values from token 9 on.
// Each mode stores u and 16384 / u six bytes after it; for example, u = 4 gives 4096.
void AudioLine::StoreDivisors(uint32_t firstMode) {
    for (uint32_t mode = firstMode; mode < field_.modes; ++mode) {
        const auto u = static_cast<uint16_t>(Read(static_cast<int>(mode)));
        image_.PutU16(At(mode, field_.offset), u);
        image_.PutU16(At(mode, field_.offset + 6u), Quotient(mode, 16384, u));
    }
}

// Each mode stores c and, two bytes after it, c * 32768 divided by the word two bytes before the
// field. For example, c = 2 over 8 gives 8192. The largest product, 65535 * 32768, still fits in
// int32.
void AudioLine::StoreDividends() {
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        const auto c = static_cast<uint16_t>(Read(static_cast<int>(mode)));
        image_.PutU16(At(mode, field_.offset), c);
        image_.PutU16(At(mode, field_.offset + 2u),
                      Quotient(mode, static_cast<int32_t>(c) * 32768, Word(At(mode, field_.offset - 2u))));
    }
}

// Token 0 is the mode and tokens 1.. fill field_.values words of that mode, two bytes apart.
int AudioLine::StoreModeValues() {
    uint32_t mode = 0;
    if (!TakeIndex(0, 0, field_.modes - 1u, &mode)) {
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    if (field_.mark != AudioMark::None) {
        WarnRepeatedAudioMode(Marks(), static_cast<int>(mode), row_);
    }
    for (int i = 0; i < field_.values; ++i) {
        Put(At(mode, field_.offset + 2u * static_cast<uint32_t>(i)), Read(1 + i));
    }
    return TOKENSTATUS_GOOD;
}

// Token 0 is the mode; the two coefficient sections come from token 1 and from token 1 +
// kGroupCoefficients.
int AudioLine::StoreSections() {
    uint32_t mode = 0;
    if (!TakeIndex(0, 0, field_.modes - 1u, &mode)) {
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    if (field_.mark != AudioMark::None) {
        WarnRepeatedAudioMode(Marks(), static_cast<int>(mode), row_);
    }
    // The block starts at this field in the first record, strides by one record per mode and holds
    // two sections per mode.
    const CoefficientBlock block{kAudioRecordBase + field_.offset, kAudioRecordSize, field_.modes, 2};
    StoreGroup(image_, block, static_cast<int>(mode), 0, values_, 1);
    StoreGroup(image_, block, static_cast<int>(mode), 1, values_, 1 + kGroupCoefficients);
    return TOKENSTATUS_GOOD;
}

// Token 0 is the mode and token 1 is the group 1..7. The mark index uses the 1-based group, so
// mode 2 group 3 checks mark 17, while the coefficients, starting at token 2, go to group 2.
int AudioLine::StoreGroups() {
    uint32_t mode = 0;
    uint32_t group = 0;
    if (!TakeIndex(0, 0, field_.modes - 1u, &mode) || !TakeIndex(1, 1, kGroups, &group)) {
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    // Called whatever the field's mark; when Marks gives an empty span, nothing is checked or set.
    WarnRepeatedAudioGroup(Marks(), static_cast<int>(mode), static_cast<int>(group), row_);
    const CoefficientBlock block{kAudioRecordBase + field_.offset, kAudioRecordSize, field_.modes,
                                 static_cast<int>(kGroups)};
    StoreGroup(image_, block, static_cast<int>(mode), static_cast<int>(group - 1), values_, 2);
    return TOKENSTATUS_GOOD;
}

// Token 1 is a volume step 0..kVolumeSteps-1, whose entry lies kVolumeEntryBytes * step past the
// field. Values from token 2 fill that entry of the mode's record. These lines keep no repeat
// marks.
int AudioLine::StoreVolume() {
    uint32_t mode = 0;
    uint32_t step = 0;
    if (!TakeIndex(0, 0, field_.modes - 1u, &mode) || !TakeIndex(1, 0, kVolumeSteps - 1, &step)) {
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    const uint32_t entry = field_.offset + kVolumeEntryBytes * step;
    for (int i = 0; i < field_.values; ++i) {
        Put(At(mode, entry + 2u * static_cast<uint32_t>(i)), Read(2 + i));
    }
    return TOKENSTATUS_GOOD;
}

// A short line stores nothing and reports count + 2 as its position. Hangover stores one value in
// every mode, PerMode takes token i for mode i, and kinds not listed store nothing and return
// good.
int AudioLine::Store() {
    if (values_.Count() < field_.LineTokens()) {
        *position_ = values_.Count() + 2;
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    switch (field_.kind) {
    case AudioClass::ModeName:
        return StoreModeName();
    case AudioClass::BlockSize:
        StoreBlockSize();
        return TOKENSTATUS_GOOD;
    case AudioClass::EchoLength:
        StoreEchoLength();
        return TOKENSTATUS_GOOD;
    case AudioClass::Divisor:
        StoreDivisors(0);
        return TOKENSTATUS_GOOD;
    case AudioClass::DivisorUpper:
        StoreDivisors(kUpperModesFirst);
        return TOKENSTATUS_GOOD;
    case AudioClass::Dividend:
        StoreDividends();
        return TOKENSTATUS_GOOD;
    case AudioClass::Hangover: {
        const uint32_t value = Read(0);
        for (uint32_t mode = 0; mode < field_.modes; ++mode) {
            Put(At(mode, field_.offset), value);
        }
        return TOKENSTATUS_GOOD;
    }
    case AudioClass::ModeValues:
    case AudioClass::StableCoef:
        return StoreModeValues();
    case AudioClass::Sections:
        return StoreSections();
    case AudioClass::Groups:
        return StoreGroups();
    case AudioClass::VolumeTriple:
    case AudioClass::VolumeStep:
        return StoreVolume();
    case AudioClass::PerMode:
        for (uint32_t mode = 0; mode < field_.modes; ++mode) {
            Put(At(mode, field_.offset), Read(static_cast<int>(mode)));
        }
        return TOKENSTATUS_GOOD;
    }
    return TOKENSTATUS_GOOD;
}
} // namespace

// A null position is replaced by a local, so AudioLine can always write its error position.
int ParseAudioLine(CompilerState &state, const AudioField &field, uint16_t row, char **tokens, int count,
                   int *position) {
    int ignored = 0;
    AudioLine line(state, field, row, tokens, count, position != nullptr ? position : &ignored);
    return line.Store();
}

} // namespace vrdn::sysparm
