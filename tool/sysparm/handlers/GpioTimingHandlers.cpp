/*
 * Handles the transmitter GPIO state and delay tables and the two receiver GPIO tables. ForRow
 * matches each keyword name to one row of a constant table. A transmitter entry is `words` 16-bit
 * values, addressed by band and modulation, plus one of three power-level groups for the delay
 * tables. A receiver entry is 16 words, addressed by band and one of seven receive patterns. Parse
 * and set read keys and values from tokens and write the independent image, print walks every
 * entry of a table, and get reads the keys from the request and answers the entry's words behind
 * them.
 */
#include "GpioTimingHandlers.h"

#include <cstdio>
#include <string>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// Receive pattern names and their stored index; the array's length, 7, is also the pattern stride
// in RxEntry.
constexpr NamedValue kRxPatterns[] = {{"MON", 0},  {"CONT", 1}, {"R---", 2}, {"RR--", 3},
                                      {"RRR-", 4}, {"RRRR", 5}, {"RRRRR", 6}};
constexpr uint16_t kDelayGroups = 3;
// Words per receiver entry, so each receiver entry is 32 bytes.
constexpr int kRxWords = 16;

// Which words of an entry a print line shows, and how it ends.
enum class LineForm { TwoWords, ThreeWords, FirstWordTab, FirstWord };

// One transmitter table: keyword name, byte offset of entry 0, entry width and group count for
// addressing, plus the heading and line form used only by print.
struct TxGpioTable {
    const char *name;
    uint32_t offset;
    uint16_t words;  // entry width
    uint16_t groups; // 1 for the state tables, 3 power-level groups for the delays
    const char *heading;
    LineForm form;
};
constexpr const char *kStateHeading2 = "//\t\t\t\tBAND\tMODU \tSTATE1  STATE2";
constexpr const char *kStateHeading1 = "//\t\t\t\tBAND\tMODU \tSTATE1  ";
constexpr const char *kDelayHeading1 = "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  ";
// Lookup is by name, so row order does not matter. The TXOFF and SHUTDOWN rows store two words per
// entry but print only the first.
constexpr TxGpioTable kTxTables[] = {
    {"TX_GPIO_SETUP_STATE", 31264, 2, 1, kStateHeading2, LineForm::TwoWords},
    {"TX_GPIO_SETUP_DELAY", 31296, 2, 1, kStateHeading2, LineForm::TwoWords},
    {"TX_GPIO_TXON_STATE", 31328, 2, 1, kStateHeading2, LineForm::TwoWords},
    {"TX_GPIO_TXMIXED_STATE", 31456, 3, 1, "//\t\t\t\tBAND\tMODU \tSTATE1  STATE2  STATE3",
     LineForm::ThreeWords},
    {"TX_GPIO_TXOFF_STATE", 31648, 2, 1, kStateHeading1, LineForm::FirstWordTab},
    {"TX_GPIO_SHUTDOWN_STATE", 31776, 2, 1, kStateHeading1, LineForm::FirstWord},
    {"TX_GPIO_TXON_DELAY", 31360, 2, kDelayGroups, "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  DELAY2",
     LineForm::TwoWords},
    {"TX_GPIO_TXMIXED_DELAY", 31504, 3, kDelayGroups,
     "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  DELAY2  DELAY3", LineForm::ThreeWords},
    {"TX_GPIO_TXOFF_DELAY", 31680, 2, kDelayGroups, kDelayHeading1, LineForm::FirstWordTab},
    {"TX_GPIO_SHUTDOWN_DELAY", 31808, 2, kDelayGroups, kDelayHeading1, LineForm::FirstWord},
};

struct RxGpioTable {
    const char *name;
    uint32_t offset;
};
constexpr RxGpioTable kRxTables[] = {{"RX_GPIO_STATE", 31904}, {"RX_GPIO_DELAY", 32800}};
constexpr char kDashLine[] = "// -----------------------------------------------------------";

// The entry index is (2 * band + modulation) * groups + group, scaled by 2 * words bytes. For
// example, TX_GPIO_TXON_DELAY with band 1, modulation 0 and group 2 gives (2 + 0) * 3 + 2 = 8.
// That is 8 * 4 = 32 bytes, so offset 31392.
uint32_t TxEntry(const TxGpioTable &table, uint16_t band, uint16_t modulation, uint16_t group) {
    return table.offset + 2u * table.words * ((2u * band + modulation) * table.groups + group);
}

// The entry index is 7 * band + pattern, with 32 bytes per entry. For example, RX_GPIO_DELAY with
// band 2 and pattern RR-- (3) gives (14 + 3) * 32 = 544, so offset 33344.
uint32_t RxEntry(const RxGpioTable &table, uint16_t band, uint16_t pattern) {
    return table.offset + 2u * kRxWords * (static_cast<uint32_t>(std::size(kRxPatterns)) * band + pattern);
}

// The delay tables take a group (token or key 2); only 0..2 have entries.
int ReadGroup(HandlerCall &call, uint16_t *group) {
    // Get reads the group from key 2; parse and set read it from value token 2, which also moves
    // the position to 4. Any 16-bit number parses, and 3 or more is then refused as out of range.
    const int status =
        call.Op() == PARMOP_GET ? call.KeyU16(group, 2, 0, 0xFFFF) : call.U16(group, 2, 0, 0xFFFF);
    return status == TOKENSTATUS_GOOD && *group >= kDelayGroups ? TOKENSTATUS_OUT_OF_RANGE_PARM : status;
}

// The entry named by band, modulation and (delay tables) group, from the
// value tokens or the get keys.
int ReadTxEntry(HandlerCall &call, const TxGpioTable &table, uint32_t *entry) {
    uint16_t band = 0;
    uint16_t modulation = 0;
    uint16_t group = 0;
    int status = call.BandAndKind(&band, &modulation, kModulationNames);
    // The group is read only for delay tables, and only after band and modulation succeeded; state
    // tables keep group 0.
    status = status == TOKENSTATUS_GOOD && table.groups > 1 ? ReadGroup(call, &group) : status;
    *entry = TxEntry(table, band, modulation, group);
    return status;
}

// Band, modulation, the group of a delay table, then the values: the first
// two words of the entry are cleared, a value past its width is refused.
int ParseTxGpio(HandlerCall &call, const TxGpioTable &table) {
    // The keys are band, modulation and, for delay tables, the group. At least two value tokens
    // must follow: a state table needs 4 tokens, a delay table 5. Too few reports position keys +
    // 1.
    const int keys = table.groups > 1 ? 3 : 2;
    if (call.Count() < keys + 2) {
        return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, keys + 1);
    }
    uint32_t entry = 0;
    int status = ReadTxEntry(call, table, &entry);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    const int values = call.Count() - keys;
    // More values than the entry width is refused before anything is written.
    if (values > table.words) {
        return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, keys + table.words + 2);
    }
    ImageView image = call.Independent();
    image.PutU16(entry, 0);
    image.PutU16(entry + 2, 0);
    // Value i is token keys + i, at position keys + i + 2. A failing value returns with the
    // earlier words already stored.
    for (int i = 0; i < values; ++i) {
        uint16_t value = 0;
        if (status = call.U16(&value, keys + i, 0, 0xFFFF); status != TOKENSTATUS_GOOD) {
            return status;
        }
        image.PutU16(entry + 2u * static_cast<uint32_t>(i), value);
    }
    return TOKENSTATUS_GOOD;
}

void PrintWords(HandlerCall &call, const TxGpioTable &table, uint32_t entry) {
    const ImageView image = call.Independent();
    // The first two words are read for every form; the third only for ThreeWords.
    const unsigned w0 = image.GetU16(entry).value_or(0);
    const unsigned w1 = image.GetU16(entry + 2).value_or(0);
    switch (table.form) {
    case LineForm::TwoWords:
        std::fprintf(call.Out(), "\t0x%04X\t0x%04X\n", w0, w1);
        break;
    case LineForm::ThreeWords:
        std::fprintf(call.Out(), "\t0x%04X\t0x%04X\t0x%04X\n", w0, w1, image.GetU16(entry + 4).value_or(0));
        break;
    case LineForm::FirstWordTab:
        std::fprintf(call.Out(), "\t0x%04X\t\n", w0);
        break;
    case LineForm::FirstWord:
        std::fprintf(call.Out(), "\t0x%04X\n", w0);
        break;
    }
}

void PrintTxGpio(HandlerCall &call, const TxGpioTable &table) {
    const bool delays = table.groups > 1;
    // Delay tables get a rule of 78 stars as a title; all state tables share one fixed title text.
    const std::string title = delays ? "//" + std::string(78, '*')
                                     : "// ---------------------- TX_GPIO_STATE ----------------------";
    std::fprintf(call.Out(), "\n%s", title.c_str());
    std::fprintf(call.Out(), "\n%s\n", table.heading);
    std::fprintf(call.Out(), "%s\n", kDashLine);
    // Each line is keyword name, band, modulation, the group for delays, then the words. Delay
    // tables add a blank line after each band and modulation, state tables after each band.
    for (uint16_t band = 0; band < kBands; ++band) {
        for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
            for (uint16_t group = 0; group < table.groups; ++group) {
                std::fprintf(call.Out(), "%s%8s\t%s", call.Name(), kBandNames[band].name,
                             kModulationNames[modulation].name);
                if (delays) {
                    std::fprintf(call.Out(), "\t%d", group);
                }
                PrintWords(call, table, TxEntry(table, band, modulation, group));
            }
            if (delays) {
                std::fputs("\n", call.Out());
            }
        }
        if (!delays) {
            std::fputs("\n", call.Out());
        }
    }
}

int TxGpio(HandlerCall &call, const TxGpioTable &table) {
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseTxGpio(call, table);
    case PARMOP_PRINT:
        PrintTxGpio(call, table);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint32_t entry = 0;
        if (const int status = ReadTxEntry(call, table, &entry); status != TOKENSTATUS_GOOD) {
            return status;
        }
        const ImageView image = call.Independent();
        // The answer goes behind as many get keys as the entry was addressed with: two, or three
        // when a group is read.
        AnswerWriter answer = call.Answer(table.groups > 1 ? 3 : 2);
        // Get answers every stored word of the entry, including the second word of tables that
        // print only the first.
        for (uint32_t i = 0; i < table.words; ++i) {
            answer.U16(image.GetU16(entry + 2u * i).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

// Band, pattern and up to 16 values; the entry is cleared first and a
// failing value's word is written all the same (0, or the value before it).
int ParseRxGpio(HandlerCall &call, const RxGpioTable &table) {
    // Band, pattern and at least two values are needed. Too few reports position 3; more than 16
    // values reports position 18.
    if (call.Count() < 4) {
        return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 3);
    }
    if (call.Count() > 2 + kRxWords) {
        return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, 2 + kRxWords);
    }
    uint16_t band = 0;
    uint16_t pattern = 0;
    if (const int status = call.BandAndKind(&band, &pattern, kRxPatterns); status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Independent();
    const uint32_t entry = RxEntry(table, band, pattern);
    // All 16 words are zeroed before writing, so words past the given values read back as 0.
    for (uint32_t i = 0; i < kRxWords; ++i) {
        image.PutU16(entry + 2u * i, 0);
    }
    uint16_t value = 0;
    for (int i = 0; i + 2 < call.Count(); ++i) {
        // Value i is token 2 + i, reported at position i + 4.
        const int status = call.U16(&value, 2 + i, 0, 0xFFFF);
        image.PutU16(entry + 2u * static_cast<uint32_t>(i), value);
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    return TOKENSTATUS_GOOD;
}

int RxGpio(HandlerCall &call, const RxGpioTable &table) {
    const ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseRxGpio(call, table);
    case PARMOP_PRINT:
        std::fprintf(call.Out(), "\n%s",
                     "//*********************************** RX_GPIO **************************");
        std::fprintf(call.Out(), "\n%s\n",
                     "//\t\tBnd     Patt    D0      D1      D2      D3      D4      D5      D6      D7");
        std::fprintf(call.Out(), "%s\n",
                     "//\t\t===     ====    ====== ======  ======  ======  ======  ======  ======  ======");
        // Print covers every band and all seven patterns, 16 words per line, with a blank line
        // after each band.
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t pattern = 0; pattern < std::size(kRxPatterns); ++pattern) {
                std::fprintf(call.Out(), "%s\t%8s\t%s", call.Name(), kBandNames[band].name,
                             kRxPatterns[pattern].name);
                for (uint32_t i = 0; i < kRxWords; ++i) {
                    std::fprintf(call.Out(), "\t0x%04X",
                                 image.GetU16(RxEntry(table, band, pattern) + 2u * i).value_or(0));
                }
                std::fputs("\n", call.Out());
            }
            std::fputs("\n", call.Out());
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint16_t band = 0;
        uint16_t pattern = 0;
        if (const int status = call.BandAndKind(&band, &pattern, kRxPatterns); status != TOKENSTATUS_GOOD) {
            return status;
        }
        // The answer follows the two get keys, band and pattern.
        AnswerWriter answer = call.Answer(2);
        for (uint32_t i = 0; i < kRxWords; ++i) {
            answer.U16(image.GetU16(RxEntry(table, band, pattern) + 2u * i).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}
} // namespace

int Process_TX_GPIO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    // The row index only selects the keyword name; the TX table row is then chosen by comparing
    // names.
    return ForRow<TxGpioTable>(state, row, tokens, count, context, kTxTables, TxGpio);
}

int Process_RX_GPIO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    return ForRow<RxGpioTable>(state, row, tokens, count, context, kRxTables, RxGpio);
}

} // namespace vrdn::sysparm
