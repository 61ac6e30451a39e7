/*
 * Writes the keyword text of one audio row from the independent image, with the layout chosen by
 * field_.kind and the field's flag bits. Per-mode rows print one value per mode, as PerMode lines
 * are parsed. Mode-indexed rows print one line per mode with the mode number first. Coefficient
 * rows go through CoefficientBlock with the same geometry the parser uses. Printing an echo-length
 * row also writes word 888 of every record.
 */
#include "AudioPrinter.h"

#include <algorithm>
#include <string>

#include "CoefficientBlock.h"

namespace vrdn::sysparm {

namespace {
// The name is read from mode 0 only, since each name line writes the same text into every named
// mode.
constexpr uint32_t kNamedMode0 = 0;
// Room for 14 characters, the mode digit and the terminator.
constexpr std::size_t kNameField = 16;
// The printed name is capped at 15 characters.
constexpr std::size_t kPrintedNameChars = 15;
// Volume rows print steps 0..8 only.
constexpr int kPrintedVolumeSteps = 9;
// Biquad sections always print 9 modes, whatever field_.modes holds.
constexpr int kBiquadPrintedModes = 9;
constexpr const char *kGroupRule =
    "//------------------------------------------------------------------------";
constexpr const char *kCoefficientOrder =
    "// Coefficient order:\tmode    bx1\tbx2\tbx0\tax1     ax2     bx1     "
    "bx2     bx0     ax1     ax2";

class AudioPrinter {
public:
    AudioPrinter(CompilerState &state, const AudioField &field, std::FILE *out)
        : field_(field), out_(out), image_(state.Independent()) {}

    void Print();

private:
    // Reads as 0 when the image yields no value.
    uint16_t Word(uint32_t mode, uint32_t offset) const {
        return image_.GetU16(field_.RecordBase(mode) + offset).value_or(0);
    }
    void PerModeLine();
    void ModeName();
    void StableCoef();
    void ModeValues();
    void Sections();
    void Volume();

    const AudioField &field_;
    std::FILE *out_;
    ImageView image_;
};

// kTwoTabs adds one extra tab after the name. Long fields print as signed 32-bit; otherwise
// kPrintSigned prints the word as int16, and kOneAboveZero prints 1 for any nonzero word.
// kDoubleLineEnd wins over kNoLineEnd.
void AudioPrinter::PerModeLine() {
    if (field_.Has(kBlankLineFirst)) {
        std::fputs("\n", out_);
    }
    std::fputs(field_.name, out_);
    if (field_.Has(kTwoTabs)) {
        std::fputs("\t", out_);
    }
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        if (field_.value == AudioValue::Long) {
            const uint32_t value = image_.GetU32(field_.RecordBase(mode) + field_.offset).value_or(0);
            std::fprintf(out_, "\t%d", static_cast<int32_t>(value));
            continue;
        }
        const uint16_t word = Word(mode, field_.offset);
        if (field_.Has(kPrintSigned)) {
            std::fprintf(out_, "\t%d", static_cast<int16_t>(word));
        } else if (field_.Has(kOneAboveZero)) {
            std::fprintf(out_, "\t%d", word > 0 ? 1 : 0);
        } else {
            std::fprintf(out_, "\t%u", static_cast<unsigned>(word));
        }
    }
    if (field_.Has(kDoubleLineEnd)) {
        std::fputs("\n\n", out_);
    } else if (!field_.Has(kNoLineEnd)) {
        std::fputs("\n", out_);
    }
}

// Takes up to 16 bytes of mode 0's name, stops at the first 0, drops the trailing mode digit and
// turns spaces back into underscores. For example, "HAND SET0" prints as HAND_SET.
void AudioPrinter::ModeName() {
    const auto bytes = image_.Bytes().subspan(field_.RecordBase(kNamedMode0) + field_.offset, kNameField);
    std::string name(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
    if (!name.empty()) {
        name.pop_back(); // the mode digit
    }
    std::replace(name.begin(), name.end(), ' ', '_');
    name.resize(std::min(name.size(), kPrintedNameChars));
    std::fprintf(out_, "%s\t%s\n", field_.name, name.c_str());
}

// Each mode prints two words in hex, then a blank line follows all modes.
void AudioPrinter::StableCoef() {
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        std::fprintf(out_, "%s\t%d\t", field_.name, static_cast<int>(mode));
        std::fprintf(out_, "0x%04X\t", Word(mode, field_.offset));
        std::fprintf(out_, "0x%04X\n", Word(mode, field_.offset + 2u));
    }
    std::fputs("\n\n", out_);
}

// One line per mode with the mode number and field_.values words; an optional heading comes first.
void AudioPrinter::ModeValues() {
    if (field_.heading != nullptr) {
        std::fprintf(out_, "%s\n", field_.heading);
    }
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        std::fprintf(out_, "%s\t%d", field_.name, static_cast<int>(mode));
        for (uint32_t i = 0; i < field_.values; ++i) {
            const uint16_t word = Word(mode, field_.offset + 2 * i);
            std::fprintf(out_, "\t%d",
                         field_.Has(kPrintSigned) ? static_cast<int>(static_cast<int16_t>(word))
                                                  : static_cast<int>(word));
        }
        std::fputs("\n", out_);
    }
    std::fputs("\n", out_);
}

// Biquad rows print lowercase hex with one line per mode. Other styles print a comment header and
// uppercase hex, with each mode line preceded by a newline.
void AudioPrinter::Sections() {
    const CoefficientBlock block{kAudioRecordBase + field_.offset, kAudioRecordSize, field_.modes, 2};
    const bool biquad = field_.style == SectionStyle::CompBiquad;
    if (biquad) {
        std::fputs("\n", out_);
    } else if (field_.style == SectionStyle::CngFilter) {
        std::fprintf(out_, "\n\n%s\n//", "// Setup Echo canceller NLP CNG filter Coefficients");
        std::fprintf(out_, "\n%s", kCoefficientOrder);
    } else {
        std::fprintf(out_, "\n\n%s\n", "// Setup Echo canceller FAR IN filter Coefficients");
        std::fprintf(out_, "\n%s", kCoefficientOrder);
    }
    const int modes = biquad ? kBiquadPrintedModes : block.modes;
    for (int mode = 0; mode < modes; ++mode) {
        std::fprintf(out_, biquad ? "%s\t%d" : "\n%s\t%d", field_.name, mode);
        for (int section = 0; section < 2; ++section) {
            for (int k = 0; k < kGroupCoefficients; ++k) {
                const uint16_t word = image_.GetU16(block.WordAt(mode, section, k)).value_or(0);
                std::fprintf(out_, biquad ? "\t0x%04x" : "\t0x%04X", word);
            }
        }
        if (biquad) {
            std::fputs("\n", out_);
        }
    }
    std::fputs(biquad ? "\n" : "\n\n", out_);
}

// The heading repeats for every mode. Triple rows print three words per step, and step rows print
// one.
void AudioPrinter::Volume() {
    const bool triple = field_.kind == AudioClass::VolumeTriple;
    for (uint32_t mode = 0; mode < field_.modes; ++mode) {
        std::fprintf(out_, "%s\n", field_.heading);
        for (int step = 0; step < kPrintedVolumeSteps; ++step) {
            const uint32_t entry = field_.offset + kVolumeEntryBytes * static_cast<uint32_t>(step);
            if (!triple) {
                std::fprintf(out_, "%s\t%d\t%d\t%d\n", field_.name, static_cast<int>(mode), step,
                             Word(mode, entry));
                continue;
            }
            std::fprintf(out_, "%s\t%d\t%d", field_.name, static_cast<int>(mode), step);
            for (uint32_t i = 0; i < 3; ++i) {
                std::fprintf(out_, "\t%d", Word(mode, entry + 2 * i));
            }
            std::fputs("\n", out_);
        }
        std::fputs("\n", out_);
    }
}

// Each case prints in the layout its parser reads; kinds without a case use the per-mode line.
void AudioPrinter::Print() {
    switch (field_.kind) {
    case AudioClass::ModeName:
        ModeName();
        return;
    case AudioClass::Hangover:
        std::fprintf(out_, "%s\t%d\n\n", field_.name, Word(0, field_.offset));
        return;
    case AudioClass::StableCoef:
        StableCoef();
        return;
    case AudioClass::ModeValues:
        ModeValues();
        return;
    case AudioClass::Sections:
        Sections();
        return;
    case AudioClass::Groups:
        PrintGroupLines(out_, field_.name, image_,
                        CoefficientBlock{kAudioRecordBase + field_.offset, kAudioRecordSize, field_.modes, 7},
                        kGroupRule);
        return;
    case AudioClass::VolumeTriple:
    case AudioClass::VolumeStep:
        Volume();
        return;
    // After printing, each record gets l / (b + 1) at 888, replacing the 4 the parser stored. For
    // example, l = 64 and b = 7 give 8. The divisor is at least 1 because b is read as an unsigned
    // word.
    case AudioClass::EchoLength:
        PerModeLine();
        for (uint32_t mode = 0; mode < field_.modes; ++mode) {
            const int32_t l = Word(mode, field_.offset);
            const int32_t b = Word(mode, 876);
            image_.PutU16(field_.RecordBase(mode) + 888, static_cast<uint16_t>(l / (b + 1)));
        }
        return;
    default:
        PerModeLine();
        return;
    }
}
} // namespace

// The row number is not used.
void PrintAudioRow(CompilerState &state, const AudioField &field, uint16_t, std::FILE *out) {
    AudioPrinter(state, field, out).Print();
}

} // namespace vrdn::sysparm
