/*
 * Parses and prints the RF sequencing keywords at fixed byte offsets of the independent image.
 * Each handler reads its tokens through HandlerCall on PARMOP_PARSE, reads the same offsets back
 * on PARMOP_PRINT, and returns TOKENSTATUS_GOOD for any other op. Keyword families that share a
 * handler pick their row by call.Name() from a table, and a name with no row is accepted with no
 * effect. The step and offset lists add one entry per line, keep their fill position in
 * state.lists between lines and copy the count into the image. Three handlers share the 30-byte
 * tracking record of each mode.
 */
#include "SequencingHandlers.h"

#include <array>
#include <cstdio>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// Sixteen names cover every 4-bit value 0..15, so each nibble read back when printing has a name.
constexpr NamedValue kActionSteps[] = {
    {"NONE", 0},         {"IF", 1},        {"AGC", 2},      {"RF", 3},
    {"ACTION", 4},       {"SHUTDOWN", 5},  {"RF1", 6},      {"AFC", 7},
    {"INIT", 8},         {"TXPLL1", 9},    {"TXPLL2", 10},  {"INTRSLOTRDN", 11},
    {"INTRSLOTRUP", 12}, {"IFRAMPUP", 13}, {"IF_FREQ", 14}, {"RFINIT", 15}};
// The two 32-bit words hold 16 nibbles, but the packing never uses nibble 0 of the first word,
// which leaves room for 15 steps.
constexpr int kMaxSteps = 15;

struct SequenceRow {
    const char *name;
    uint32_t offset;
};
// Byte offset of each sequence's two words; the TX slot variants sit 8 bytes apart, one word pair
// each.
constexpr SequenceRow kSequences[] = {{"RX_ACTION_SEQ", 23600},       {"TX_ACTION_SEQ", 23624},
                                      {"TX_2SLOT_ACTION_SEQ", 23632}, {"TX_3SLOT_ACTION_SEQ", 23640},
                                      {"TX_4SLOT_ACTION_SEQ", 23648}, {"MON_ACTION_SEQ", 23684}};

constexpr NamedValue kInversionBits[] = {
    {"GSM_RX", 0x1},        {"DCS_RX", 0x2},        {"GSM_TX", 0x10},        {"DCS_TX", 0x20},
    {"GSM_TX_GMSK", 0x100}, {"DCS_TX_GMSK", 0x200}, {"GSM_TX_8PSK", 0x1000}, {"DCS_TX_8PSK", 0x2000}};
constexpr uint32_t kInversionOffset = 23698;
// A line may name at most six of the eight bits; naming a bit twice is harmless because the bits
// are ORed.
constexpr int kMaxInversionBits = 6;

// Lists of 32-bit steps with their count.
struct StepRow {
    const char *name;
    uint32_t offset;
    // Where the entry count is written as a 16-bit word after each append.
    uint32_t countOffset;
    // Capacity in 32-bit entries; further lines are refused once it is reached.
    uint16_t entries;
    // Member of state.lists that counts the entries already appended to this list, kept across
    // lines.
    uint16_t ListPositions::*position;
};
// The wake-up list runs 39 four-byte entries from 23888 up to 24044, exactly where the sleep list
// starts; the sleep list's 10 entries end at 24084, its count word, and the wake-up count follows
// at 24086.
constexpr StepRow kStepLists[] = {
    {"RF_WAKEUP_STEP", 23888, 24086, 39, &ListPositions::wakeupStep},
    {"RF_SLEEP_SHUTDOWN_STEP", 24044, 24084, 10, &ListPositions::sleepShutdownStep},
};

constexpr NamedValue kTrackModes[] = {{"IDLE", 0},     {"SDCCH", 1}, {"TCH", 2},
                                      {"NULLPAGE", 3}, {"TCH_H", 4}, {"TBF", 5}};
constexpr NamedValue kTrackCells[] = {{"SCELL", 0}, {"NCELL", 1}, {"SCH", 2}};
constexpr NamedValue kAveraging[] = {{"AVG_NO", 0}, {"AVG_YES", 1}};
constexpr uint32_t kTrackRecords = 24104;
// Six records from 24104 end at 24104 + 6 × 30 = 24284, where the RX_OFFSET list starts. Within a
// record, words 0-2 hold the SCELL triple, 3-5 the NCELL triple, 6 the SCH value and 7-9 the
// TRACK_TIME2 triple; bytes 20-27 hold the four TRACK_FREQ values and byte 28 the averaging flag.
constexpr uint32_t kTrackRecordBytes = 30;
constexpr uint16_t kSchCell = 2;
constexpr uint32_t kSchWord = 6;
constexpr uint32_t kTrackTime2Word = 7;
constexpr uint32_t kTrackFreqByte = 20;
constexpr uint32_t kAveragingByte = 28;

// Byte offset of a 16-bit word in a mode's record; for example TCH (2), word 3 gives 24104 + 60 +
// 6 = 24170.
uint32_t TrackWord(uint16_t mode, uint32_t word) {
    return kTrackRecords + kTrackRecordBytes * mode + 2u * word;
}

// Offset lists: value and a packed word (second << 6 | third).
struct OffsetListRow {
    const char *name;
    uint32_t offset;
    uint32_t countOffset;
    // Member of state.lists holding this list's fill position between lines.
    uint16_t ListPositions::*position;
};
// Each list holds 8 entries of 4 bytes, the value word and then the packed word, and ends at its
// count word: 24284 + 32 = 24316 and 24318 + 32 = 24350. The GPIO words follow at 24352.
constexpr OffsetListRow kOffsetLists[] = {{"RX_OFFSET", 24284, 24316, &ListPositions::rxOffset},
                                          {"TX_OFFSET", 24318, 24350, &ListPositions::txOffset}};
constexpr uint16_t kOffsetEntries = 8;

constexpr uint32_t kActiveGpioOffset = 24352;

// A triple of unsigned, signed, unsigned words from token `first` on.
struct Triple {
    uint16_t a = 0;
    int16_t b = 0;
    uint16_t c = 0;
};

// Reads the three tokens in order and stops at the first failure, returning its status; the
// members not yet read keep their zero defaults.
int ReadTriple(HandlerCall &call, int first, Triple &triple) {
    int status = call.U16(&triple.a, first, 0, 0xFFFF);
    status = status == TOKENSTATUS_GOOD ? call.S16(&triple.b, first + 1, -32768, 32767) : status;
    return status == TOKENSTATUS_GOOD ? call.U16(&triple.c, first + 2, 0, 0xFFFF) : status;
}

// Writes a at word, b at word + 1 and c at word + 2 of the mode's record.
void StoreTriple(ImageView image, uint16_t mode, uint32_t word, const Triple &triple) {
    image.PutU16(TrackWord(mode, word), triple.a);
    image.PutS16(TrackWord(mode, word + 1), triple.b);
    image.PutU16(TrackWord(mode, word + 2), triple.c);
}

// A word that cannot be read back counts as 0.
Triple StoredTriple(const ImageView &image, uint16_t mode, uint32_t word) {
    return {image.GetU16(TrackWord(mode, word)).value_or(0),
            image.GetS16(TrackWord(mode, word + 1)).value_or(0),
            image.GetU16(TrackWord(mode, word + 2)).value_or(0)};
}
} // namespace

int Process_ACTION_SEQ(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // The offset comes from the row for the keyword's name; a name with no row returns success
    // without touching the image.
    const SequenceRow *sequence = RowFor<SequenceRow>(kSequences, call.Name());
    if (sequence == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        if (call.Count() == 0) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 1);
        }
        if (call.Count() > kMaxSteps) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, kMaxSteps);
        }
        // Steps 1..7 in bits 4-7 up to 28-31 of word 1; step 8 in bits 0-3 of
        // word 2 and steps 9..15 above it.
        std::array<uint32_t, 2> words{};
        // The steps are packed into a local pair, and the image is written only after every name
        // parses, so a bad name leaves the image unchanged; steps not given stay 0 (NONE).
        for (int i = 0; i < call.Count(); ++i) {
            uint16_t step = 0;
            if (const int status = call.Named(&step, i, kActionSteps); status != TOKENSTATUS_GOOD) {
                return status;
            }
            // For example, i = 0 shifts by 4 into word 0, i = 6 by 28, i = 7 wraps to shift 0 in
            // word 1 and i = 14 shifts by 28 in word 1.
            const int shift = 4 * ((i + 1) % 8);
            words[i < 7 ? 0 : 1] |= static_cast<uint32_t>(step) << shift;
        }
        // Both words are written on every line, so a shorter sequence clears the steps an earlier
        // line of the same keyword left.
        image.PutU32(sequence->offset, words[0]);
        image.PutU32(sequence->offset + 4, words[1]);
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        std::fprintf(call.Out(), "%s\t", call.Name());
        // Lists all 15 steps, unused ones as NONE, with the same word and shift rule as parsing.
        for (int i = 0; i < kMaxSteps; ++i) {
            const uint32_t word = image.GetU32(sequence->offset + (i < 7 ? 0u : 4u)).value_or(0);
            const auto step = static_cast<uint16_t>((word >> (4 * ((i + 1) % 8))) & 0xF);
            std::fprintf(call.Out(), "%s\t", NameOr(step, kActionSteps));
        }
        std::fputs("\n", call.Out());
    }
    return TOKENSTATUS_GOOD;
}

int Process_FREQ_INVERSION(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        if (call.Count() == 0) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 1);
        }
        if (call.Count() > kMaxInversionBits) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, kMaxInversionBits);
        }
        // Bits are collected first, and the mask is stored only once every name parses; it
        // replaces any earlier mask rather than adding to it.
        uint16_t mask = 0;
        for (int i = 0; i < call.Count(); ++i) {
            uint16_t bit = 0;
            if (const int status = call.Named(&bit, i, kInversionBits); status != TOKENSTATUS_GOOD) {
                return status;
            }
            mask |= bit;
        }
        image.PutU16(kInversionOffset, mask);
        return TOKENSTATUS_GOOD;
    }
    // The mask is read for every other op but printed only for PARMOP_PRINT; a zero mask prints
    // nothing.
    const uint16_t mask = image.GetU16(kInversionOffset).value_or(0);
    if (call.Op() == PARMOP_PRINT && mask != 0) {
        std::fputs(call.Name(), call.Out());
        // Names come out in table order, whatever order the line gave them in.
        for (const NamedValue &bit : kInversionBits) {
            if ((mask & bit.value) != 0) {
                std::fprintf(call.Out(), "\t%s", bit.name);
            }
        }
        std::fputs("\n", call.Out());
    }
    return TOKENSTATUS_GOOD;
}

int Process_STEP_LIST(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const StepRow *list = RowFor<StepRow>(kStepLists, call.Name());
    if (list == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        // A reference into state.lists, so the position survives between lines of the same keyword
        // and is incremented in place.
        uint16_t &position = state.lists.*(list->position);
        // A full list refuses further lines; for example the 40th RF_WAKEUP_STEP line fails with
        // TOO_MANY_CMDS.
        if (position >= list->entries) {
            return call.Fail(TOKENSTATUS_TOO_MANY_CMDS, 1);
        }
        uint32_t value = 0;
        const int status = call.U32(&value, 0, 0, 0xFFFFFFFF);
        // A value that fails to parse neither stores nor advances the position. After each good
        // append the count word is rewritten, so the count in the image matches the entries
        // written so far.
        if (status == TOKENSTATUS_GOOD) {
            image.PutU32(list->offset + 4u * position, value);
            ++position;
            image.PutU16(list->countOffset, position);
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        const uint16_t listed = image.GetU16(list->countOffset).value_or(0);
        // Also bounded by entries, so a count word larger than the list cannot read past its end.
        for (uint16_t i = 0; i < listed && i < list->entries; ++i) {
            std::fprintf(call.Out(), "%s\t0x%x\n", call.Name(),
                         image.GetU32(list->offset + 4u * i).value_or(0));
        }
    }
    return TOKENSTATUS_GOOD;
}

int Process_TRACK_TIME(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        uint16_t mode = 0;
        uint16_t cell = 0;
        Triple triple;
        int status = call.Named(&mode, 0, kTrackModes);
        status = status == TOKENSTATUS_GOOD ? call.Named(&cell, 1, kTrackCells) : status;
        status = status == TOKENSTATUS_GOOD ? ReadTriple(call, 2, triple) : status;
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        // For SCH only the third value is kept, in word 6; the first two are parsed and checked
        // but then dropped.
        if (cell == kSchCell) {
            image.PutU16(TrackWord(mode, kSchWord), triple.c);
        } else {
            // SCELL (0) uses words 0-2 and NCELL (1) uses words 3-5.
            StoreTriple(image, mode, 3u * cell, triple);
        }
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        // Prints every mode and cell pair, 18 lines in all; SCH lines show 0 for the first two
        // values because nothing stores them.
        for (uint16_t mode = 0; mode < std::size(kTrackModes); ++mode) {
            for (uint16_t cell = 0; cell < std::size(kTrackCells); ++cell) {
                Triple triple;
                if (cell == kSchCell) {
                    triple.c = image.GetU16(TrackWord(mode, kSchWord)).value_or(0);
                } else {
                    triple = StoredTriple(image, mode, 3u * cell);
                }
                std::fprintf(call.Out(), "%s\t%8s\t%8s\t%u\t%d\t%u\n", call.Name(), kTrackModes[mode].name,
                             kTrackCells[cell].name, triple.a, triple.b, triple.c);
            }
        }
    }
    return TOKENSTATUS_GOOD;
}

int Process_TRACK_TIME2(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        uint16_t mode = 0;
        Triple triple;
        int status = call.Named(&mode, 0, kTrackModes);
        status = status == TOKENSTATUS_GOOD ? ReadTriple(call, 1, triple) : status;
        if (status == TOKENSTATUS_GOOD) {
            // The TRACK_TIME2 triple sits at words 7-9 of the mode's record, after the SCH word.
            StoreTriple(image, mode, kTrackTime2Word, triple);
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        for (uint16_t mode = 0; mode < std::size(kTrackModes); ++mode) {
            const Triple triple = StoredTriple(image, mode, kTrackTime2Word);
            std::fprintf(call.Out(), "%s\t%s\t%u\t%d\t%u\n", call.Name(), kTrackModes[mode].name, triple.a,
                         triple.b, triple.c);
        }
        std::fputs("\n", call.Out());
    }
    return TOKENSTATUS_GOOD;
}

int Process_TRACK_FREQ(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    // Like TrackWord but takes a byte offset, which the single averaging byte needs.
    auto at = [](uint16_t mode, uint32_t byte) { return kTrackRecords + kTrackRecordBytes * mode + byte; };
    if (call.Op() == PARMOP_PARSE) {
        uint16_t mode = 0;
        uint16_t averaging = 0;
        std::array<int16_t, 4> values{};
        int status = call.Named(&mode, 0, kTrackModes);
        // Tokens 1-4 are the four signed values and token 5 is the averaging name; parsing stops
        // at the first failure, and then nothing is stored.
        for (std::size_t v = 0; v < values.size() && status == TOKENSTATUS_GOOD; ++v) {
            status = call.S16(&values[v], static_cast<int>(v) + 1, -32768, 32767);
        }
        status = status == TOKENSTATUS_GOOD ? call.Named(&averaging, 5, kAveraging) : status;
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        for (std::size_t v = 0; v < values.size(); ++v) {
            image.PutS16(at(mode, kTrackFreqByte + 2u * static_cast<uint32_t>(v)), values[v]);
        }
        // Averaging is stored in the byte at 28; printing shows AVG_YES only when that byte is
        // exactly 1.
        image.PutU8(at(mode, kAveragingByte), static_cast<uint8_t>(averaging));
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        for (uint16_t mode = 0; mode < std::size(kTrackModes); ++mode) {
            std::array<int, 4> values{};
            for (std::size_t v = 0; v < values.size(); ++v) {
                values[v] =
                    image.GetS16(at(mode, kTrackFreqByte + 2u * static_cast<uint32_t>(v))).value_or(0);
            }
            std::fprintf(call.Out(), "%s\t%s\t%d\t%d\t%d\t%d\t%s\n", call.Name(), kTrackModes[mode].name,
                         values[0], values[1], values[2], values[3],
                         image.GetU8(at(mode, kAveragingByte)).value_or(0) == 1 ? "AVG_YES" : "AVG_NO");
        }
    }
    return TOKENSTATUS_GOOD;
}

int Process_OFFSET_LIST(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const OffsetListRow *list = RowFor<OffsetListRow>(kOffsetLists, call.Name());
    if (list == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        uint16_t &position = state.lists.*(list->position);
        // The same fill rule as the step lists, with a fixed capacity of 8 entries for both lists.
        if (position >= kOffsetEntries) {
            return call.Fail(TOKENSTATUS_TOO_MANY_CMDS, 1);
        }
        uint16_t value = 0;
        uint16_t second = 0;
        uint16_t third = 0;
        // value takes 10 bits, and second and third take 6 bits each, which keeps second << 6 |
        // third within 12 bits; for example second 5 and third 9 pack to 329.
        int status = call.U16(&value, 0, 0, 1023);
        status = status == TOKENSTATUS_GOOD ? call.U16(&second, 1, 0, 63) : status;
        status = status == TOKENSTATUS_GOOD ? call.U16(&third, 2, 0, 63) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutU16(list->offset + 4u * position, value);
            image.PutU16(list->offset + 4u * position + 2, static_cast<uint16_t>(second << 6 | third));
            ++position;
            image.PutU16(list->countOffset, position);
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        const uint16_t listed = image.GetU16(list->countOffset).value_or(0);
        for (uint16_t i = 0; i < listed && i < kOffsetEntries; ++i) {
            const uint16_t packed = image.GetU16(list->offset + 4u * i + 2).value_or(0);
            // Unpacks with >> 6 and & 0x3F, the inverse of the packing used when parsing.
            std::fprintf(call.Out(), "%s\t%d\t%d\t%d\n", call.Name(),
                         image.GetU16(list->offset + 4u * i).value_or(0), packed >> 6, packed & 0x3F);
        }
    }
    return TOKENSTATUS_GOOD;
}

int Process_ACTIVE_GPIO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    std::array<uint16_t, 3> words{};
    if (call.Op() == PARMOP_PARSE) {
        // All three words must parse before any is written, so a failing line leaves the previous
        // GPIO words in place.
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (const int status = call.U16(&words[w], static_cast<int>(w), 0, 0xFFFF);
                status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        for (std::size_t w = 0; w < words.size(); ++w) {
            image.PutU16(kActiveGpioOffset + 2u * static_cast<uint32_t>(w), words[w]);
        }
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        for (std::size_t w = 0; w < words.size(); ++w) {
            words[w] = image.GetU16(kActiveGpioOffset + 2u * static_cast<uint32_t>(w)).value_or(0);
        }
        std::fprintf(call.Out(), "%s\t0x%x\t0x%x\t0x%x\n\n", call.Name(), words[0], words[1], words[2]);
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
