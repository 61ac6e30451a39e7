/*
 * Parses, prints and answers gets for the synthesizer, gain and transmit-offset keywords at fixed
 * offsets of the image. FREQ, AGC, SYSGAIN and TX_OFFSET_SCALE switch on call.Op() to parse a
 * line, print the stored values as keyword lines or answer a get through AnswerWriter. AGC and
 * SYSGAIN also take a whole-band set through SetWholeBand, while FREQ_IF and SMARTI_PM_LUXO only
 * parse. Only SYSGAIN writes the dependent image; the others use the independent one. Process_AGC
 * reads the RF chip word already in the image to pick its value limit, so the chip must be
 * compiled before the AGC lines.
 */
#include "SynthesizerHandlers.h"

#include <array>
#include <cstdio>
#include <string>

#include "HandlerCall.h"
#include "ParmCondition.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// Channels 0..970. Each of the four frequency tables holds one 32-bit word per channel, 3884
// bytes, so in memory RX1 at 72 is followed by TX1 at 3956, RX2 at 7840 and TX2 at 11724, which
// ends at 15608, where kAgcWords starts.
constexpr uint16_t kChannels = 971;
// Upper bound for synthesizer and IF words: 24 bits.
constexpr uint32_t kSynthWord = 0xFFFFFF;
// Receive 1, receive 2, transmit 1, transmit 2.
constexpr uint32_t kFreqTables[] = {72, 7840, 3956, 11724};

constexpr uint16_t kGainEntries = 64;
// 4 bands × 64 entries × 2 bytes = 512 bytes of 16-bit words, ending at kAgcLongs, 16120, where
// the 32-bit values of the same entries begin.
constexpr uint32_t kAgcWords = 15608;
constexpr uint32_t kAgcLongs = 16120;
// Start of the SYSGAIN table of 256 signed words in the dependent image.
constexpr uint32_t kSysgainOffset = 18;

// A flat entry number; for example DCS (1), index 5 is 69, so its AGC word sits at 15608 + 138 and
// its long at 16120 + 276.
uint32_t GainIndex(uint16_t band, uint16_t index) { return kGainEntries * band + index; }

// RF chips whose AGC words use all 32 bits.
bool HasWideAgc(uint16_t rfic) { return rfic == 9 || rfic == 12 || rfic == 13; }

// A comment rule of n stars for the print headings.
std::string Stars(std::size_t n) { return "//" + std::string(n, '*'); }

// TXFREQ_SCALE and TXPLL_OFFSET: signed words per band and modulation.
struct OffsetRow {
    const char *name;
    int values;
    std::array<uint32_t, 3> tables;
};
// Each table holds one signed word per band and modulation, 4 × 2 × 2 = 16 bytes, hence the
// 16-byte steps; TXFREQ_SCALE uses only its first two tables, and its third entry is never read.
constexpr OffsetRow kOffsetRows[] = {{"TXFREQ_SCALE", 2, {23744, 23760, 0}},
                                     {"TXPLL_OFFSET", 3, {23776, 23792, 23808}}};

// For example PCS (3) with 8PSK (1) in the table at 23776 gives 23776 + 2 × 7 = 23790.
uint32_t BandModulationWord(uint32_t table, uint16_t band, uint16_t modulation) {
    return table + 2u * (2u * band + modulation);
}

// One 32-bit word per band: 23712 + 16 = 23728, and 23728 + 16 reaches the TXFREQ_SCALE table.
constexpr uint32_t kFreqIfTables[] = {23712, 23728};
constexpr uint32_t kLuxoOffset = 44348;
// Eight records, indexes 0..7, each of three 32-bit values.
constexpr uint32_t kLuxoRecordBytes = 12;

// A band key, then a gain table answer or print of one table family.
int ParseGainLine(HandlerCall &call, uint16_t *band, uint16_t *index) {
    // Band name at token 0 and entry index 0..63 at token 1, stopping at the first failure.
    int status = call.Named(band, 0, kBandNames);
    return status == TOKENSTATUS_GOOD ? call.U16(index, 1, 0, kGainEntries - 1) : status;
}

// Set forms take a band and the whole band's values, stored as they
// convert; the first failure is returned.
template <typename Store> int SetWholeBand(HandlerCall &call, int valuesPerEntry, Store store) {
    // The line must carry the band and every entry's values: 1 + 2 × 64 = 129 tokens for AGC and
    // 65 for SYSGAIN.
    if (const int status = call.RequireCount(1 + valuesPerEntry * kGainEntries); status != TOKENSTATUS_GOOD) {
        return status;
    }
    uint16_t band = 0;
    if (const int status = call.Named(&band, 0, kBandNames); status != TOKENSTATUS_GOOD) {
        return status;
    }
    int first = TOKENSTATUS_GOOD;
    int position = 0;
    // Every value is visited even after a failure, so the rest of the band is still stored; only
    // the first failing token is reported.
    for (uint16_t i = 0; i < kGainEntries; ++i) {
        for (int v = 0; v < valuesPerEntry; ++v) {
            // For example, with two values per entry, entry 3's second value is token 1 + 6 + 1 =
            // 8 and would be reported at position 10.
            const int token = 1 + valuesPerEntry * i + v;
            const int status = store(band, i, v, token);
            if (status != TOKENSTATUS_GOOD && first == TOKENSTATUS_GOOD) {
                first = status;
                position = token + 2;
            }
        }
    }
    return first == TOKENSTATUS_GOOD ? first : call.Fail(first, position);
}
// Get of a band: its 64 words, then its 64 long values.
int AnswerAgc(HandlerCall &call, const ImageView &image) {
    uint16_t band = 0;
    if (const int status = call.KeyNamed(&band, 0, kBandNames); status != TOKENSTATUS_GOOD) {
        return status;
    }
    AnswerWriter answer = call.Answer(1);
    // The answer order is fixed: all 64 words first, then all 64 longs.
    for (uint16_t i = 0; i < kGainEntries; ++i) {
        answer.U16(image.GetU16(kAgcWords + 2u * GainIndex(band, i)).value_or(0));
    }
    for (uint16_t i = 0; i < kGainEntries; ++i) {
        answer.U32(image.GetU32(kAgcLongs + 4u * GainIndex(band, i)).value_or(0));
    }
    return TOKENSTATUS_GOOD;
}
} // namespace

int Process_FREQ(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_PARSE: {
        // A channel plus 2, 4 or 6 synthesizer words.
        if (call.Count() != 3 && call.Count() != 5 && call.Count() != 7) {
            return call.Fail(TOKENSTATUS_WRONG_NUM_OF_PARMS, 3);
        }
        uint16_t channel = 0;
        if (const int status = call.U16(&channel, 0, 0, kChannels - 1); status != TOKENSTATUS_GOOD) {
            return status;
        }
        std::array<uint32_t, 6> values{};
        // Every value is range-checked before anything is written, so a bad word leaves the
        // channel unchanged.
        for (int i = 1; i < call.Count(); ++i) {
            if (const int status = call.U32(&values[static_cast<std::size_t>(i - 1)], i, 0, kSynthWord);
                status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        // Three values: receive 1 and transmit 1; five: all four words; seven: only checked.
        if (call.Count() == 3) {
            // kFreqTables is ordered RX1, RX2, TX1, TX2, so index 2 is transmit 1.
            image.PutU32(kFreqTables[0] + 4u * channel, values[0]);
            image.PutU32(kFreqTables[2] + 4u * channel, values[1]);
        } else if (call.Count() == 5) {
            for (std::size_t t = 0; t < 4; ++t) {
                image.PutU32(kFreqTables[t] + 4u * channel, values[t]);
            }
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT: {
        const std::string rule = Stars(77);
        for (const char *heading : {rule.c_str(), "// Set up frequency synthesizer.", rule.c_str(),
                                    "//   Index\tRxSynth CH1   RxSynth CH2\t\tTxSynth CH1   TxSynth CH1   // "
                                    "Type  ARFCN  RxFreq  TxFreq",
                                    "//   =====\t========\t========     == ===== =====  ======  ======"}) {
            std::fprintf(call.Out(), "\n%s", heading);
        }
        std::fputs("\n", call.Out());
        // One line per channel, 971 in all, each showing all four table words.
        for (uint16_t channel = 0; channel < kChannels; ++channel) {
            std::array<uint32_t, 4> words{};
            for (std::size_t t = 0; t < 4; ++t) {
                words[t] = image.GetU32(kFreqTables[t] + 4u * channel).value_or(0);
            }
            std::fprintf(call.Out(), "%s\t%d\t0x%x\t0x%x\t0x%x\t0x%x\n", call.Name(), channel, words[0],
                         words[1], words[2], words[3]);
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET: {
        uint16_t channel = 0;
        // The key is the channel; only the RX1 and TX1 words are answered.
        if (const int status = call.KeyU16(&channel, 0, 0, kChannels - 1); status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerWriter answer = call.Answer(1);
        answer.U32(image.GetU32(kFreqTables[0] + 4u * channel).value_or(0));
        answer.U32(image.GetU32(kFreqTables[2] + 4u * channel).value_or(0));
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_AGC(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    // Chosen before the switch from the RF chip word. Chips 9, 12 and 13 allow the full 32 bits;
    // any other value, including a word that cannot be read and so counts as 0, limits the long to
    // 24 bits.
    const uint32_t longLimit = HasWideAgc(image.GetU16(kRfIcOffset).value_or(0)) ? 0xFFFFFFFF : kSynthWord;
    switch (call.Op()) {
    case PARMOP_PARSE: {
        uint16_t band = 0;
        uint16_t index = 0;
        uint16_t word = 0;
        uint32_t value = 0;
        // Token order is band, index, 16-bit word and then long value; both are stored only when
        // all four parse.
        int status = ParseGainLine(call, &band, &index);
        status = status == TOKENSTATUS_GOOD ? call.U16(&word, 2, 0, 0xFFFF) : status;
        status = status == TOKENSTATUS_GOOD ? call.U32(&value, 3, 0, longLimit) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutU16(kAgcWords + 2u * GainIndex(band, index), word);
            image.PutU32(kAgcLongs + 4u * GainIndex(band, index), value);
        }
        return status;
    }
    case PARMOP_SET: {
        uint16_t word = 0;
        uint32_t value = 0;
        // v 0 is the entry's 16-bit word and v 1 its long, written at the same places the parse
        // form uses.
        return SetWholeBand(call, 2, [&](uint16_t band, uint16_t i, int v, int token) {
            if (v == 0) {
                const int status = call.U16(&word, token, 0, 0xFFFF);
                image.PutU16(kAgcWords + 2u * GainIndex(band, i), word);
                return status;
            }
            const int status = call.U32(&value, token, 0, longLimit);
            image.PutU32(kAgcLongs + 4u * GainIndex(band, i), value);
            return status;
        });
    }
    case PARMOP_PRINT:
        // 4 bands × 64 entries, so 256 lines.
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t i = 0; i < kGainEntries; ++i) {
                std::fprintf(call.Out(), "%s\t%s\t%d\t0x%X\t0x%X\n", call.Name(), kBandNames[band].name, i,
                             image.GetU16(kAgcWords + 2u * GainIndex(band, i)).value_or(0),
                             image.GetU32(kAgcLongs + 4u * GainIndex(band, i)).value_or(0));
            }
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        return AnswerAgc(call, image);
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_SYSGAIN(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // SYSGAIN lives in the dependent image, unlike the other keywords here.
    ImageView image = call.Dependent();
    auto place = [](uint16_t band, uint16_t i) { return kSysgainOffset + 2u * GainIndex(band, i); };
    switch (call.Op()) {
    case PARMOP_PARSE: {
        uint16_t band = 0;
        uint16_t index = 0;
        int16_t value = 0;
        int status = ParseGainLine(call, &band, &index);
        // Token 2 is the signed gain value.
        status = status == TOKENSTATUS_GOOD ? call.S16(&value, 2, -32768, 32767) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutS16(place(band, index), value);
        }
        return status;
    }
    case PARMOP_SET: {
        int16_t value = 0;
        return SetWholeBand(call, 1, [&](uint16_t band, uint16_t i, int, int token) {
            const int status = call.S16(&value, token, -32768, 32767);
            image.PutS16(place(band, i), value);
            return status;
        });
    }
    case PARMOP_PRINT: {
        const std::string rule = Stars(83);
        for (const char *heading : {rule.c_str(), "// Setup serial AGC Gsys Table", rule.c_str(),
                                    "//      Band Index Offset", "//      ==== ===== ======"}) {
            std::fprintf(call.Out(), "%s\n", heading);
        }
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t i = 0; i < kGainEntries; ++i) {
                std::fprintf(call.Out(), "%s%8s\t%d\t%d\n", call.Name(), kBandNames[band].name, i,
                             image.GetS16(place(band, i)).value_or(0));
            }
            // A blank line after each band's 64 entries.
            std::fputs("\n", call.Out());
        }
        std::fputs("\n", call.Out());
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET: {
        uint16_t band = 0;
        if (const int status = call.KeyNamed(&band, 0, kBandNames); status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerWriter answer = call.Answer(1);
        // Answers the band's 64 signed values in index order.
        for (uint16_t i = 0; i < kGainEntries; ++i) {
            answer.S16(image.GetS16(place(band, i)).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_TX_OFFSET_SCALE(CompilerState &state, int, uint16_t row, char **tokens, int count,
                            void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // TXFREQ_SCALE and TXPLL_OFFSET share this handler; the row's values count sets how many
    // tables are read, written and printed.
    const OffsetRow *offsets = RowFor<OffsetRow>(kOffsetRows, call.Name());
    if (offsets == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    // Every loop below uses this span of the first values tables, so TXFREQ_SCALE touches two
    // tables and TXPLL_OFFSET three.
    const auto tables = std::span(offsets->tables).first(static_cast<std::size_t>(offsets->values));
    switch (call.Op()) {
    case PARMOP_PARSE: {
        uint16_t band = 0;
        uint16_t modulation = 0;
        std::array<int16_t, 3> values{};
        int status = call.BandAndKind(&band, &modulation, kModulationNames);
        // The values start at token 2, after the band and modulation.
        for (int v = 0; v < offsets->values && status == TOKENSTATUS_GOOD; ++v) {
            status = call.S16(&values[static_cast<std::size_t>(v)], 2 + v, -32768, 32767);
        }
        if (status == TOKENSTATUS_GOOD) {
            for (std::size_t t = 0; t < tables.size(); ++t) {
                image.PutS16(BandModulationWord(tables[t], band, modulation), values[t]);
            }
        }
        return status;
    }
    case PARMOP_PRINT:
        std::fprintf(call.Out(), "\n%s\n", "// Set up Transmit Offset:");
        std::fprintf(call.Out(), "%s\n", "//\t\tBand\tMODU\tMult\tShift");
        std::fprintf(call.Out(), "%s\n", "//\t\t====\t====\t====\t=====");
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
                std::fprintf(call.Out(), "%s%8s\t%s", call.Name(), kBandNames[band].name,
                             kModulationNames[modulation].name);
                for (const uint32_t table : tables) {
                    std::fprintf(call.Out(), "\t%d",
                                 image.GetS16(BandModulationWord(table, band, modulation)).value_or(0));
                }
                std::fputs("\n", call.Out());
            }
        }
        std::fprintf(call.Out(), "%s\n\n", Stars(55).c_str());
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint16_t band = 0;
        uint16_t modulation = 0;
        int status = call.BandAndKind(&band, &modulation, kModulationNames);
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerWriter answer = call.Answer(2);
        for (const uint32_t table : tables) {
            answer.S16(image.GetS16(BandModulationWord(table, band, modulation)).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_FREQ_IF(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // Only parsing is handled; print and get produce nothing for this keyword.
    if (call.Op() != PARMOP_PARSE) {
        return TOKENSTATUS_GOOD;
    }
    uint16_t band = 0;
    std::array<uint32_t, 2> values{};
    int status = call.Named(&band, 0, kBandNames);
    // Two 24-bit words at tokens 1 and 2, one per table, both indexed by band; nothing is stored
    // unless both parse.
    for (std::size_t v = 0; v < values.size() && status == TOKENSTATUS_GOOD; ++v) {
        status = call.U32(&values[v], static_cast<int>(v) + 1, 0, kSynthWord);
    }
    if (status == TOKENSTATUS_GOOD) {
        for (std::size_t v = 0; v < values.size(); ++v) {
            call.Independent().PutU32(kFreqIfTables[v] + 4u * band, values[v]);
        }
    }
    return status;
}

int Process_SMARTI_PM_LUXO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    if (call.Op() != PARMOP_PARSE) {
        return TOKENSTATUS_GOOD;
    }
    // Limits of the three values: 10 bits, 17 bits and 10 bits.
    constexpr uint32_t kLimits[] = {1023, 0x1FFFF, 1023};
    uint16_t index = 0;
    std::array<uint32_t, 3> values{};
    // Record index 0..7 at token 0.
    int status = call.U16(&index, 0, 0, 7);
    for (std::size_t v = 0; v < values.size() && status == TOKENSTATUS_GOOD; ++v) {
        status = call.U32(&values[v], static_cast<int>(v) + 1, 0, kLimits[v]);
    }
    if (status == TOKENSTATUS_GOOD) {
        for (std::size_t v = 0; v < values.size(); ++v) {
            // For example, index 2 with value 1 lands at 44348 + 24 + 4 = 44376.
            call.Independent().PutU32(kLuxoOffset + kLuxoRecordBytes * index + 4u * v, values[v]);
        }
    }
    return status;
}

} // namespace vrdn::sysparm
