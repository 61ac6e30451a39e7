#include "GpioTimingHandlers.h"

#include <cstdio>
#include <string>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
constexpr NamedValue kRxPatterns[] = {{"MON", 0},  {"CONT", 1}, {"R---", 2}, {"RR--", 3},
                                      {"RRR-", 4}, {"RRRR", 5}, {"RRRRR", 6}};
constexpr uint16_t kGroups = 3;
constexpr int kRxWords = 16;

// Which words of an entry a print line shows, and how it ends.
enum class LineForm { TwoWords, ThreeWords, FirstWordTab, FirstWord };

struct GpioTable {
    const char *name;
    uint32_t offset;
    uint16_t words; // entry width
    const char *heading;
    LineForm form;
};
constexpr GpioTable kStateTables[] = {
    {"TX_GPIO_SETUP_STATE", 31264, 2, "//\t\t\t\tBAND\tMODU \tSTATE1  STATE2", LineForm::TwoWords},
    {"TX_GPIO_SETUP_DELAY", 31296, 2, "//\t\t\t\tBAND\tMODU \tSTATE1  STATE2", LineForm::TwoWords},
    {"TX_GPIO_TXON_STATE", 31328, 2, "//\t\t\t\tBAND\tMODU \tSTATE1  STATE2", LineForm::TwoWords},
    {"TX_GPIO_TXMIXED_STATE", 31456, 3, "//\t\t\t\tBAND\tMODU \tSTATE1  STATE2  STATE3",
     LineForm::ThreeWords},
    {"TX_GPIO_TXOFF_STATE", 31648, 2, "//\t\t\t\tBAND\tMODU \tSTATE1  ", LineForm::FirstWordTab},
    {"TX_GPIO_SHUTDOWN_STATE", 31776, 2, "//\t\t\t\tBAND\tMODU \tSTATE1  ", LineForm::FirstWord},
};
constexpr GpioTable kDelayTables[] = {
    {"TX_GPIO_TXON_DELAY", 31360, 2, "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  DELAY2", LineForm::TwoWords},
    {"TX_GPIO_TXMIXED_DELAY", 31504, 3, "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  DELAY2  DELAY3",
     LineForm::ThreeWords},
    {"TX_GPIO_TXOFF_DELAY", 31680, 2, "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  ", LineForm::FirstWordTab},
    {"TX_GPIO_SHUTDOWN_DELAY", 31808, 2, "//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  ", LineForm::FirstWord},
};
constexpr GpioTable kRxTables[] = {
    {"RX_GPIO_STATE", 31904, kRxWords, "", LineForm::TwoWords},
    {"RX_GPIO_DELAY", 32800, kRxWords, "", LineForm::TwoWords},
};
constexpr char kDashLine[] = "// -----------------------------------------------------------";

// The first word of the entry of (band, modulation or pattern, group).
uint32_t EntryAt(const GpioTable &table, uint16_t band, uint16_t second, uint16_t group, uint16_t seconds,
                 uint16_t groups) {
    return table.offset +
           2u * table.words * ((static_cast<uint32_t>(band) * seconds + second) * groups + group);
}

// Shared by states and delays: `keys` tokens select the entry, then the values.
struct EntryChoice {
    uint16_t band = 0;
    uint16_t second = 0;
    uint16_t group = 0;
};

// Stores the values from token `first` on into the entry, its first two
// words cleared first; a value past the entry's width is refused.
int StoreTxValues(HandlerCall &call, const GpioTable &table, uint32_t entry, int first) {
    const int values = call.Count() - first;
    if (values > table.words) {
        return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, first + table.words + 2);
    }
    ImageView image = call.Independent();
    image.PutU16(entry, 0);
    image.PutU16(entry + 2, 0);
    for (int i = 0; i < values; ++i) {
        uint16_t value = 0;
        if (const int status = call.U16(&value, first + i, 0, 0xFFFF); status != TOKENSTATUS_GOOD) {
            return status;
        }
        image.PutU16(entry + 2u * static_cast<uint32_t>(i), value);
    }
    return TOKENSTATUS_GOOD;
}

void PrintWords(HandlerCall &call, const GpioTable &table, uint32_t entry) {
    const ImageView image = call.Independent();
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

// Get keys: band, modulation or pattern, and for delays the group.
int ReadKeys(HandlerCall &call, std::span<const NamedValue> seconds, bool grouped, EntryChoice &choice) {
    int status = call.KeyNamed(&choice.band, 0, kBandNames);
    status = status == TOKENSTATUS_GOOD ? call.KeyNamed(&choice.second, 1, seconds) : status;
    if (status == TOKENSTATUS_GOOD && grouped) {
        status = call.KeyU16(&choice.group, 2, 0, 0xFFFF);
        status =
            status == TOKENSTATUS_GOOD && choice.group >= kGroups ? TOKENSTATUS_OUT_OF_RANGE_PARM : status;
    }
    return status;
}

void AnswerEntry(HandlerCall &call, const GpioTable &table, uint32_t entry, int keys) {
    const ImageView image = call.Independent();
    AnswerWriter answer = call.Answer(keys);
    for (uint32_t i = 0; i < table.words; ++i) {
        answer.U16(image.GetU16(entry + 2u * i).value_or(0));
    }
}

int ReadBandAndSecond(HandlerCall &call, std::span<const NamedValue> seconds, EntryChoice &choice) {
    const int status = call.Named(&choice.band, 0, kBandNames);
    return status == TOKENSTATUS_GOOD ? call.Named(&choice.second, 1, seconds) : status;
}
} // namespace

int Process_TX_GPIO_STATE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const GpioTable *table = RowFor<GpioTable>(kStateTables, call.Name());
    if (table == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    EntryChoice choice;
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        if (call.Count() < 4) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 3);
        }
        if (const int status = ReadBandAndSecond(call, kModulationNames, choice);
            status != TOKENSTATUS_GOOD) {
            return status;
        }
        return StoreTxValues(call, *table, EntryAt(*table, choice.band, choice.second, 0, kModulations, 1),
                             2);
    }
    case PARMOP_PRINT:
        std::fprintf(call.Out(), "\n%s", "// ---------------------- TX_GPIO_STATE ----------------------");
        std::fprintf(call.Out(), "\n%s\n", table->heading);
        std::fprintf(call.Out(), "%s\n", kDashLine);
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
                std::fprintf(call.Out(), "%s%8s\t%s", call.Name(), kBandNames[band].name,
                             kModulationNames[modulation].name);
                PrintWords(call, *table, EntryAt(*table, band, modulation, 0, kModulations, 1));
            }
            std::fputs("\n", call.Out());
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        if (const int status = ReadKeys(call, kModulationNames, false, choice); status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerEntry(call, *table, EntryAt(*table, choice.band, choice.second, 0, kModulations, 1), 2);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_TX_GPIO_DELAY(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const GpioTable *table = RowFor<GpioTable>(kDelayTables, call.Name());
    if (table == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    EntryChoice choice;
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        if (call.Count() < 5) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 4);
        }
        int status = ReadBandAndSecond(call, kModulationNames, choice);
        status = status == TOKENSTATUS_GOOD ? call.U16(&choice.group, 2, 0, 0xFFFF) : status;
        // Only groups 0..2 have entries.
        status =
            status == TOKENSTATUS_GOOD && choice.group >= kGroups ? TOKENSTATUS_OUT_OF_RANGE_PARM : status;
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        return StoreTxValues(call, *table,
                             EntryAt(*table, choice.band, choice.second, choice.group, kModulations, kGroups),
                             3);
    }
    case PARMOP_PRINT:
        std::fprintf(call.Out(), "\n%s", ("//" + std::string(78, '*')).c_str());
        std::fprintf(call.Out(), "\n%s\n", table->heading);
        std::fprintf(call.Out(), "%s\n", kDashLine);
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
                for (uint16_t group = 0; group < kGroups; ++group) {
                    std::fprintf(call.Out(), "%s%8s\t%s\t%d", call.Name(), kBandNames[band].name,
                                 kModulationNames[modulation].name, group);
                    PrintWords(call, *table, EntryAt(*table, band, modulation, group, kModulations, kGroups));
                }
                std::fputs("\n", call.Out());
            }
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        if (const int status = ReadKeys(call, kModulationNames, true, choice); status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerEntry(call, *table,
                    EntryAt(*table, choice.band, choice.second, choice.group, kModulations, kGroups), 3);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_RX_GPIO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const GpioTable *table = RowFor<GpioTable>(kRxTables, call.Name());
    if (table == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    constexpr auto kPatterns = static_cast<uint16_t>(std::size(kRxPatterns));
    EntryChoice choice;
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        if (call.Count() < 4) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 3);
        }
        if (call.Count() > 2 + kRxWords) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, 2 + kRxWords);
        }
        if (const int status = ReadBandAndSecond(call, kRxPatterns, choice); status != TOKENSTATUS_GOOD) {
            return status;
        }
        ImageView image = call.Independent();
        const uint32_t entry = EntryAt(*table, choice.band, choice.second, 0, kPatterns, 1);
        for (uint32_t i = 0; i < kRxWords; ++i) {
            image.PutU16(entry + 2u * i, 0);
        }
        // A failing value's word is written all the same (0, or the value before it).
        uint16_t value = 0;
        for (int i = 0; i + 2 < call.Count(); ++i) {
            const int status = call.U16(&value, 2 + i, 0, 0xFFFF);
            image.PutU16(entry + 2u * static_cast<uint32_t>(i), value);
            if (status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT: {
        const ImageView image = call.Independent();
        std::fprintf(call.Out(), "\n%s",
                     "//*********************************** RX_GPIO **************************");
        std::fprintf(call.Out(), "\n%s\n",
                     "//\t\tBnd     Patt    D0      D1      D2      D3      D4      D5      D6      D7");
        std::fprintf(call.Out(), "%s\n",
                     "//\t\t===     ====    ====== ======  ======  ======  ======  ======  ======  ======");
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t pattern = 0; pattern < kPatterns; ++pattern) {
                std::fprintf(call.Out(), "%s\t%8s\t%s", call.Name(), kBandNames[band].name,
                             kRxPatterns[pattern].name);
                const uint32_t entry = EntryAt(*table, band, pattern, 0, kPatterns, 1);
                for (uint32_t i = 0; i < kRxWords; ++i) {
                    std::fprintf(call.Out(), "\t0x%04X", image.GetU16(entry + 2u * i).value_or(0));
                }
                std::fputs("\n", call.Out());
            }
            std::fputs("\n", call.Out());
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET:
        if (const int status = ReadKeys(call, kRxPatterns, false, choice); status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerEntry(call, *table, EntryAt(*table, choice.band, choice.second, 0, kPatterns, 1), 2);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
