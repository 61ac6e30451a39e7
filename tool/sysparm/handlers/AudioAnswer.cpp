/*
 * Builds the get answer of one audio row at offset 0 of the exchange buffer, reading from the
 * independent image. The local Answer appends 16-bit words and little-endian 32-bit longs, moving
 * its offset by 2 or 4 each time. AnswerAudioRow picks the layout from the field's class and walks
 * modes, then volume steps, then values.
 */
#include "AudioAnswer.h"

#include <array>

#include "CoefficientBlock.h"
#include "ParseStatus.h"

namespace vrdn::sysparm {

namespace {
// The group count passed to AnswerGroups for Groups rows; Sections rows pass 2 in the same place.
constexpr uint32_t kAnsweredGroups = 7;

// Writes the answer's words one after another.
class Answer {
public:
    explicit Answer(ParmTextBuffer &buffer) : buffer_(buffer) {}
    void Word(uint16_t value) {
        buffer_.PutU16(at_, value);
        at_ += 2;
    }
    void Long(uint32_t value) {
        const std::array<uint8_t, 4> le = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                           static_cast<uint8_t>(value >> 16),
                                           static_cast<uint8_t>(value >> 24)};
        buffer_.PutBytes(at_, le);
        at_ += 4;
    }

private:
    ParmTextBuffer &buffer_;
    std::size_t at_ = 0;
};
} // namespace

int AnswerAudioRow(CompilerState &state, const AudioField &field) {
    if (field.Has(kNoGet)) {
        return TOKENSTATUS_BAD_KEYWORD;
    }
    const ImageView image = state.Independent();
    Answer answer(state.parmText);
    // Reads the word at the mode's record base plus the given offset. A read that yields no value
    // answers 0 instead of cutting the answer short.
    const auto word = [&](uint32_t mode, uint32_t offset) {
        answer.Word(image.GetU16(field.RecordBase(mode) + offset).value_or(0));
    };
    switch (field.kind) {
    case AudioClass::ModeName: {
        // An empty text: the names stay where they are.
        constexpr uint8_t kEmpty[1] = {0};
        state.parmText.PutBytes(0, kEmpty);
        return TOKENSTATUS_GOOD;
    }
    case AudioClass::Sections:
    case AudioClass::Groups: {
        const bool groups = field.kind == AudioClass::Groups;
        const CoefficientBlock block{kAudioRecordBase + field.offset, kAudioRecordSize, field.modes,
                                     groups ? static_cast<int>(kAnsweredGroups) : 2};
        AnswerGroups(state.parmText, 0, image, block);
        return TOKENSTATUS_GOOD;
    }
    case AudioClass::VolumeTriple:
    case AudioClass::VolumeStep:
        // The word for mode m, step s and value i lies at the field offset + 18 * s + 2 * i. For
        // example, ZEPHRA_VOICE_THRES_DB step 2, value 1 lies at 1216 + 36 + 2 = 1254 in each
        // record.
        for (uint32_t mode = 0; mode < field.modes; ++mode) {
            for (uint32_t step = 0; step < kVolumeSteps; ++step) {
                for (uint32_t i = 0; i < field.values; ++i) {
                    word(mode, field.offset + kVolumeEntryBytes * step + 2 * i);
                }
            }
        }
        return TOKENSTATUS_GOOD;
    case AudioClass::ModeValues:
    case AudioClass::StableCoef:
        for (uint32_t mode = 0; mode < field.modes; ++mode) {
            for (uint32_t i = 0; i < field.values; ++i) {
                word(mode, field.offset + 2 * i);
            }
        }
        return TOKENSTATUS_GOOD;
    default:
        // The remaining classes answer only the stored value at the field offset, one per mode.
        // Long fields give 4 bytes and the others a word, so derived words such as a divisor's
        // quotient are not answered.
        for (uint32_t mode = 0; mode < field.modes; ++mode) {
            if (field.value == AudioValue::Long) {
                answer.Long(image.GetU32(field.RecordBase(mode) + field.offset).value_or(0));
            } else {
                word(mode, field.offset);
            }
        }
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
