/*
 * Reads and writes class-mark and feature words of the independent image, one keyword line at a
 * time, by the operation HandlerCall reports. Parse and set store values from tokens, print writes
 * a text line back, get fills an answer, and options lists names. Process_NAMED_WORD is driven by
 * kNamedWords and finds its row by keyword name, while the cipher, channel mode and preferred mode
 * handlers each use fixed offsets. Preferred modes append at a position kept in
 * state.lists.prefChanMode, so their lines are counted across calls.
 */
#include "ClassMarkHandlers.h"

#include <array>
#include <cstdio>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
constexpr NamedValue kRevisionLevels[] = {{"ONE", 0}, {"TWO", 1}, {"R99", 2}};
constexpr NamedValue kSupport[] = {{"NOT_SUPPORTED", 0}, {"SUPPORTED", 1}};
constexpr NamedValue kChannelTypes[] = {{"FULL_RATE_ONLY", 0}, {"DUAL_RATE", 1}, {"SDCCH_ONLY", 2}};
constexpr NamedValue kSwitches[] = {{"DISABLE", 0}, {"ENABLE", 1}};
constexpr NamedValue kCiphers[] = {{"A5/1", 0},   {"A5/2", 1},   {"A5/3", 2},   {"A5/4", 3},
                                   {"A5/5", 4},   {"A5/6", 5},   {"A5/7", 6},   {"GEA/1", 7},
                                   {"GEA/2", 8},  {"GEA/3", 9},  {"GEA/4", 10}, {"GEA/5", 11},
                                   {"GEA/6", 12}, {"GEA/7", 13}, {"UEA/0", 14}, {"UEA/1", 15}};
constexpr NamedValue kChannelModes[] = {
    {"SIGNALLING_ONLY", 0x1},  {"SPEECH_FULL", 0x2},      {"SPEECH_HALF", 0x4},
    {"DATA_96", 0x8},          {"DATA_48_FULL", 0x10},    {"SPEECH_FULL_V2", 0x100},
    {"SPEECH_FULL_V3", 0x200}, {"SPEECH_HALF_V2", 0x400}, {"SPEECH_HALF_V3", 0x800},
    {"DATA_144", 0x1000},      {"SPEECH_FULL_V6", 0x8000}};
constexpr NamedValue kPrefChanModes[] = {{"SPEECH_FULL_RATE_V1", 0}, {"SPEECH_FULL_RATE_V2", 1},
                                         {"SPEECH_FULL_RATE_V3", 2}, {"SPEECH_HALF_RATE_V1", 3},
                                         {"SPEECH_HALF_RATE_V2", 4}, {"SPEECH_HALF_RATE_V3", 5},
                                         {"SPEECH_FULL_RATE_V6", 6}};

// A switch prints ENABLE or DISABLE after an empty line and answers get.
enum class WordKind { Plain, Switch };

// One keyword stored as one name of a list. Offset is its place in the independent image, byteWide
// stores one byte instead of a 16-bit word (only BATT_ENABLE), and comment is appended to its
// printed line.
struct NamedWordRow {
    const char *name;
    uint32_t offset;
    std::span<const NamedValue> names;
    WordKind kind;
    bool byteWide;
    const char *comment;
};
// Rows are found by keyword name, and the offsets need not be in order (DARP lies before
// UPLINK_8PSK).
constexpr NamedWordRow kNamedWords[] = {
    {"CLASS_PHASE", 24360, kRevisionLevels, WordKind::Plain, false, ""},
    {"CLASS_PS", 24376, kSupport, WordKind::Plain, false, ""},
    {"CLASS_SS", 24378, kSupport, WordKind::Plain, false, ""},
    {"CLASS_SMS", 24380, kSupport, WordKind::Plain, false, ""},
    {"CLASS_ES_IND", 24382, kSupport, WordKind::Plain, false, ""},
    {"UMTS_LOSSLESS_SRNS", 24720, kSupport, WordKind::Plain, false, "\t// PDCP LOSSLESS SRNS RELOC SUPPORT"},
    {"UMTS_INTEGR_PROT_CAP", 24722, kSupport, WordKind::Plain, false, "\t// INTEGRITY PROT CAPABILITY"},
    {"UPLINK_8PSK", 24730, kSupport, WordKind::Plain, false, ""},
    {"DARP", 24728, kSupport, WordKind::Plain, false, ""},
    {"CHANNEL_TYPE", 24732, kChannelTypes, WordKind::Plain, false, ""},
    {"DEEP_SLEEP", 24752, kSwitches, WordKind::Switch, false, ""},
    {"DYNAMIC_ENERGY_MANAGEMENT", 24754, kSwitches, WordKind::Switch, false, ""},
    {"AUDIO_MM_DVFS_ENABLE", 24760, kSwitches, WordKind::Switch, false, ""},
    {"VIDEO_DVFS_ENABLE", 24762, kSwitches, WordKind::Switch, false, ""},
    {"DS_TEMP_COMP", 24764, kSwitches, WordKind::Switch, false, ""},
    {"BATT_ENABLE", 26966, kSwitches, WordKind::Switch, true, ""},
    {"ISIM_ENABLE", 33704, kSwitches, WordKind::Switch, false, ""},
    {"ASSERT_TO_RESET", 44446, kSwitches, WordKind::Switch, false, ""},
    {"JTAG_DEBUG", 44576, kSwitches, WordKind::Switch, false,
     "\t// DISABLE - normal operation, ENABLE - JTAG debug operation"},
    {"MS_ON_DEMAND_ATTACH_ALWAYS_ENABLED", 72236, kSwitches, WordKind::Switch, false, ""},
};

// Ciphering algorithm v has its flag word here.
uint32_t CipherFlagOffset(uint16_t v) {
    // Three ranges of 16-bit flags: A5 values 0..6 at 24362..24374, GEA 7..13 at 24420..24432, and
    // UEA 14..15 at 24436 and 24438. For example, GEA/3 (9) gives 24420 + 2 * 2 = 24424.
    return v < 7 ? 24362u + 2u * v : v < 14 ? 24420u + 2u * (v - 7u) : 24436u + 2u * (v - 14u);
}

constexpr uint32_t kChannelModeOffset = 24734;
constexpr uint32_t kPrefChanModeOffset = 24736;
// Six 16-bit entries at 24736..24746, with their count kept apart at 24750.
constexpr uint32_t kPrefChanModeCountOffset = 24750;
constexpr uint16_t kPrefChanModeEntries = 6;
// The crypto print buffer, terminator included; a longer line is refused rather than cut.
constexpr std::size_t kCryptoLine = 199;

// The names of the set cipher flags, each followed by a blank.
std::string SetCipherNames(ImageView image) {
    std::string names;
    for (const NamedValue &cipher : kCiphers) {
        // A flag counts only when its word is exactly 1, and an unreadable word counts as 0.
        if (image.GetU16(CipherFlagOffset(cipher.value)).value_or(0) == 1) {
            names += cipher.name;
            names += ' ';
        }
    }
    return names;
}
} // namespace

int Process_NAMED_WORD(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const NamedWordRow *word = RowFor<NamedWordRow>(kNamedWords, call.Name());
    // Keywords without a row are accepted and do nothing.
    if (word == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    // Read once, before the operation is chosen; parse does not use it.
    const uint16_t stored =
        word->byteWide ? image.GetU8(word->offset).value_or(0) : image.GetU16(word->offset).value_or(0);
    switch (call.Op()) {
    case PARMOP_PARSE: {
        uint16_t value = 0;
        const int status = call.Named(&value, 0, word->names);
        // The image changes only when the name was found, so a bad line leaves the old value.
        if (status == TOKENSTATUS_GOOD) {
            word->byteWide ? image.PutU8(word->offset, static_cast<uint8_t>(value))
                           : image.PutU16(word->offset, value);
        }
        return status;
    }
    case PARMOP_PRINT:
        if (word->kind == WordKind::Switch) {
            // Any stored value other than 1 prints as DISABLE.
            std::fprintf(call.Out(), "\n%s\t%s%s\n", call.Name(), stored == 1 ? "ENABLE" : "DISABLE",
                         word->comment);
        } else if (const char *name = NameOfValue(stored, word->names)) {
            std::fprintf(call.Out(), "%s\t%s%s\n", call.Name(), name, word->comment);
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        // Only switches answer; plain words give no answer.
        if (word->kind == WordKind::Switch) {
            call.Answer(0).U16(stored);
        }
        return TOKENSTATUS_GOOD;
    // Set, options and other operations do nothing for these words.
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_CLASS_CRYPTO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_SET:
        // Set clears all sixteen flags first, so it replaces the whole set, while parse only adds
        // flags to those already stored.
        for (const NamedValue &cipher : kCiphers) {
            image.PutU16(CipherFlagOffset(cipher.value), 0);
        }
        [[fallthrough]];
    case PARMOP_PARSE: {
        if (call.Count() == 0) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 1);
        }
        // Stops at the first unknown name, and flags set by earlier tokens of the same line stay
        // set.
        for (int i = 0; i < call.Count(); ++i) {
            uint16_t cipher = 0;
            const int status = call.Named(&cipher, i, kCiphers);
            if (status != TOKENSTATUS_GOOD) {
                return status;
            }
            image.PutU16(CipherFlagOffset(cipher), 1);
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT: {
        std::array<char, kCryptoLine> line{};
        const std::string names = SetCipherNames(image);
        const int wanted = std::snprintf(line.data(), line.size(), "%s\t%s\n", call.Name(), names.c_str());
        // Nothing is printed when the line would be cut; snprintf reports the full length it
        // wanted, not the length it wrote.
        if (wanted < 0 || static_cast<std::size_t>(wanted) >= line.size()) {
            return TOKENSTATUS_TOO_MANY_PARMS;
        }
        std::fputs(line.data(), call.Out());
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET:
        // Get answers with the same blank-separated names, trailing blank included.
        call.Answer(0).Text(SetCipherNames(image).c_str());
        return TOKENSTATUS_GOOD;
    case PARMOP_OPTIONS:
        return call.ListOptions(kCiphers);
    }
    return TOKENSTATUS_GOOD;
}

int Process_CHANNEL_MODE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    // Read before parsing and used only by print.
    const uint16_t mask = image.GetU16(kChannelModeOffset).value_or(0);
    if (call.Op() == PARMOP_PARSE) {
        if (call.Count() == 0) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 1);
        }
        for (int i = 0; i < call.Count(); ++i) {
            uint16_t bit = 0;
            const int status = call.Named(&bit, i, kChannelModes);
            if (status != TOKENSTATUS_GOOD) {
                return status;
            }
            // The word is read again for each token, so all names of the line, and of earlier
            // lines, are ORed together. For example, SPEECH_FULL SPEECH_HALF adds 0x2 | 0x4 = 0x6.
            // No bit is ever cleared here.
            image.PutU16(kChannelModeOffset,
                         static_cast<uint16_t>(image.GetU16(kChannelModeOffset).value_or(0) | bit));
        }
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        std::fprintf(call.Out(), "%s\t", call.Name());
        // Names print in table order, each followed by a tab.
        for (const NamedValue &mode : kChannelModes) {
            if ((mask & mode.value) != 0) {
                std::fprintf(call.Out(), "%s\t", mode.name);
            }
        }
        std::fputs("\n", call.Out());
    }
    return TOKENSTATUS_GOOD;
}

int Process_PREF_CHAN_MODE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    // A reference into state, so each parsed line moves the next write on by one entry.
    uint16_t &position = state.lists.prefChanMode;
    if (call.Op() == PARMOP_PARSE) {
        // A seventh line is refused, and the six stored entries remain.
        if (position >= kPrefChanModeEntries) {
            return call.Fail(TOKENSTATUS_TOO_MANY_CMDS, 1);
        }
        uint16_t value = 0;
        const int status = call.Named(&value, 0, kPrefChanModes);
        if (status == TOKENSTATUS_GOOD) {
            image.PutU16(kPrefChanModeOffset + 2u * position, value);
            ++position;
            // The count word is rewritten after every entry, so the image always holds the current
            // length.
            image.PutU16(kPrefChanModeCountOffset, position);
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        const uint16_t listed = image.GetU16(kPrefChanModeCountOffset).value_or(0);
        // The stored count is capped at six, and entries whose value has no name are skipped.
        for (uint16_t i = 0; i < listed && i < kPrefChanModeEntries; ++i) {
            if (const char *name =
                    NameOfValue(image.GetU16(kPrefChanModeOffset + 2u * i).value_or(0), kPrefChanModes)) {
                std::fprintf(call.Out(), "%s\t%s\n", call.Name(), name);
            }
        }
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
