/*
 * Parses keyword lines into conversion tables of the image and prints or answers them back:
 * receive level compensation bytes per channel slot, transmit convert word lists per band and
 * kind, and paired open-loop words per band and power level. Each Process_ function wraps its
 * arguments in a HandlerCall and switches on the operation: PARSE, SET, PRINT, GET and, for the
 * convert lists, OPTIONS. RXLEV_COMP and the convert lists use the dependent image, while
 * TX_OLC_PARM uses the independent one. During PARSE, a convert list is filled through an append
 * cursor per band and kind kept in state.lists, so one list can run over several lines.
 */
#include "ConversionTableHandlers.h"

#include <cstdio>
#include <string>

#include "ChannelSlots.h"
#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// Receive level compensation table with one signed byte per channel slot; slot s is at byte 4911 +
// s of the dependent image.
constexpr uint32_t kRxlevOffset = 4911;

// TX_DB_CONVERT and TXOLC_CONVERT_8PSK: dependent [band 4][kind 2][n] words.
enum class ConvertPrint { Rows16Upper, Rows16Lower };
// One convert list keyword. RowFor matches name against the keyword, offset is the table's first
// byte and values is the number of words per list. kinds names the second index, positions selects
// the append cursor per [band][kind] in state.lists, and listsOptions says whether OPTIONS
// answers.
struct ConvertRow {
    const char *name;
    uint32_t offset;
    uint16_t values;
    std::span<const NamedValue> kinds;
    std::array<std::array<uint16_t, 2>, 4> ListPositions::*positions;
    ConvertPrint print;
    bool listsOptions;
};
// TX_DB_CONVERT spans 4 bands × 2 kinds × 128 words = 2048 bytes, so it ends exactly where
// TXOLC_CONVERT_8PSK begins (532 + 2048 = 2580); the second table spans 4 × 2 × 112 words, bytes
// 2580 to 4371.
constexpr ConvertRow kConvertRows[] = {
    {"TX_DB_CONVERT", 532, 128, kModulationNames, &ListPositions::txDbConvert, ConvertPrint::Rows16Upper,
     true},
    {"TXOLC_CONVERT_8PSK", 2580, 112, kBiasNames, &ListPositions::txolcConvert8psk, ConvertPrint::Rows16Lower,
     false},
};
constexpr uint16_t kValuesPerLine = 16;

// Lists are laid out band-major with two kinds per band. Example: TX_DB_CONVERT, band 1, kind 1,
// value 3 gives 532 + 2 × ((2 + 1) × 128 + 3) = 1306.
uint32_t ConvertWord(const ConvertRow &table, uint16_t band, uint16_t kind, uint16_t i) {
    return table.offset + 2u * ((2u * band + kind) * table.values + i);
}

// Two parallel word tables, indexed the same way by band and power level; each TX_OLC_PARM line
// writes one word into each.
constexpr uint32_t kOlcFirst = 27688;
constexpr uint32_t kOlcSecond = 27840;
// Each band holds kPowerLevels consecutive words, so level l of band b is word kPowerLevels × b +
// l of the table.
uint32_t OlcWord(uint32_t table, uint16_t band, uint16_t level) {
    return table + 2u * (kPowerLevels * band + level);
}

// Comment rule made of n stars after the comment sign; Stars(77) gives a 79-character line.
std::string Stars(std::size_t n) { return "//" + std::string(n, '*'); }

// Reads the stored byte back as signed, so a stored 0xFB prints as -5; a read that yields nothing
// counts as 0.
int8_t RxlevAt(const ImageView &image, uint16_t slot) {
    return static_cast<int8_t>(image.GetU8(kRxlevOffset + slot).value_or(0));
}

// SET form of RXLEV_COMP: band name, first and last ARFCN, then one value from -64 to 64 for every
// slot the range covers. Each check runs only while the status is still good, so the first failing
// token decides the result and nothing is written on any failure.
int SetRxlevRange(HandlerCall &call) {
    if (const int status = call.RequireCount(4); status != TOKENSTATUS_GOOD) {
        return status;
    }
    uint16_t band = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    int16_t value = 0;
    int status = call.Named(&band, 0, kBandNames);
    status = status == TOKENSTATUS_GOOD ? call.U16(&first, 1, 0, 1023) : status;
    // An ARFCN outside its band would map into another band or past the table.
    status = status == TOKENSTATUS_GOOD && !ArfcnInBand(band, first) ? TOKENSTATUS_OUT_OF_RANGE_PARM : status;
    status = status == TOKENSTATUS_GOOD ? call.U16(&last, 2, 0, 1023) : status;
    status = status == TOKENSTATUS_GOOD && !ArfcnInBand(band, last) ? TOKENSTATUS_OUT_OF_RANGE_PARM : status;
    status = status == TOKENSTATUS_GOOD ? call.S16(&value, 3, -64, 64) : status;
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Dependent();
    // ForEachRangeSlot turns the ARFCN range into channel slots. The value is stored as its
    // two's-complement byte, which RxlevAt reads back as the same signed number.
    ForEachRangeSlot(band, first, last,
                     [&](uint16_t slot) { image.PutU8(kRxlevOffset + slot, static_cast<uint8_t>(value)); });
    return TOKENSTATUS_GOOD;
}

// Prints a starred banner and column headings, then one line per slot for all kChannelSlots slots
// (keyword, slot number, signed value), then a closing rule.
void PrintRxlev(HandlerCall &call) {
    const ImageView image = call.Dependent();
    const std::string rule = Stars(77);
    for (const char *heading : {rule.c_str(), "// RxLev Compensation Table", rule.c_str(),
                                "//           Index Compensation (dB) // Type  ARFCN  RxFreq  TxFreq",
                                "//           ===== ================= == ===== =====  ======  ======"}) {
        std::fprintf(call.Out(), "%s\n", heading);
    }
    for (uint16_t slot = 0; slot < kChannelSlots; ++slot) {
        std::fprintf(call.Out(), "%s\t%d\t%d\n", call.Name(), slot, RxlevAt(image, slot));
    }
    std::fprintf(call.Out(), "\n%s\n\n", rule.c_str());
}

// Tokens 0 and 1 pick band and kind. SET replaces a whole list in one line. PARSE appends to the
// list through the cursor kept in state.lists.
int ParseConvert(HandlerCall &call, const ConvertRow &table) {
    uint16_t band = 0;
    uint16_t kind = 0;
    int status = call.BandAndKind(&band, &kind, table.kinds);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Dependent();
    if (call.Op() == PARMOP_SET) {
        // The whole list, stored as the values convert; the first failure is returned.
        if (const int count = call.RequireCount(2 + table.values); count != TOKENSTATUS_GOOD) {
            return count;
        }
        uint16_t value = 0;
        int first = TOKENSTATUS_GOOD;
        // Positions are reported as token index + 2; value i sits in token 2 + i, so its failure
        // reports i + 4.
        int position = 0;
        for (uint16_t i = 0; i < table.values; ++i) {
            status = call.U16(&value, 2 + i, 0, 0xFFFF);
            image.PutU16(ConvertWord(table, band, kind, i), value);
            if (status != TOKENSTATUS_GOOD && first == TOKENSTATUS_GOOD) {
                first = status;
                position = i + 4;
            }
        }
        return first == TOKENSTATUS_GOOD ? first : call.Fail(first, position);
    }
    // The cursor persists between lines and advances once per stored value. Example: a
    // TXOLC_CONVERT_8PSK list holds 112 values, so seven lines of 16 fill it and the first value
    // of an eighth line fails.
    uint16_t &position = (call.state.lists.*(table.positions))[band][kind];
    for (int i = 2; i < call.Count(); ++i) {
        // A value past the list's size fails at its token, reported as i + 2; values earlier in
        // the same line are already stored.
        if (position >= table.values) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, i + 2);
        }
        uint16_t value = 0;
        if (status = call.U16(&value, i, 0, 0xFFFF); status != TOKENSTATUS_GOOD) {
            return status;
        }
        image.PutU16(ConvertWord(table, band, kind, position), value);
        ++position;
    }
    return TOKENSTATUS_GOOD;
}

// Walks every band and kind in storage order. Rows16Upper prints 16 zero-padded uppercase words
// per line, each line prefixed with keyword, band and kind, so a 128-word list takes 8 lines.
// Rows16Lower starts each run of 16 on a new line, uses unpadded lowercase hex, and adds a line
// break after each list and one at the end.
void PrintConvert(HandlerCall &call, const ConvertRow &table) {
    const ImageView image = call.Dependent();
    for (uint16_t band = 0; band < kBands; ++band) {
        for (uint16_t kind = 0; kind < table.kinds.size(); ++kind) {
            for (uint16_t i = 0; i < table.values; ++i) {
                const uint16_t value = image.GetU16(ConvertWord(table, band, kind, i)).value_or(0);
                if (table.print == ConvertPrint::Rows16Upper) {
                    if (i % kValuesPerLine == 0) {
                        std::fprintf(call.Out(), "%s\t%s\t%s\t", call.Name(), kBandNames[band].name,
                                     table.kinds[kind].name);
                    }
                    std::fprintf(call.Out(), "0x%04X\t", value);
                    if (i % kValuesPerLine == kValuesPerLine - 1) {
                        std::fputs("\n", call.Out());
                    }
                } else {
                    if (i % kValuesPerLine == 0) {
                        std::fprintf(call.Out(), "\n%s\t%s\t%s\t", call.Name(), kBandNames[band].name,
                                     table.kinds[kind].name);
                    }
                    std::fprintf(call.Out(), "0x%x\t", value);
                }
            }
            if (table.print == ConvertPrint::Rows16Lower) {
                std::fputs("\n", call.Out());
            }
        }
    }
    if (table.print == ConvertPrint::Rows16Lower) {
        std::fputs("\n", call.Out());
    }
}
} // namespace

// PARSE stores one slot per line as slot, then a value from -128 to 127. SET writes a band's ARFCN
// range through SetRxlevRange, and GET answers per band.
int Process_RXLEV_COMP(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Dependent();
    switch (call.Op()) {
    case PARMOP_PARSE: {
        uint16_t slot = 0;
        int16_t value = 0;
        int status = call.U16(&slot, 0, 0, kChannelSlots - 1);
        status = status == TOKENSTATUS_GOOD ? call.S16(&value, 1, -128, 127) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutU8(kRxlevOffset + slot, static_cast<uint8_t>(value));
        }
        return status;
    }
    case PARMOP_SET:
        return SetRxlevRange(call);
    case PARMOP_PRINT:
        PrintRxlev(call);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint16_t band = 0;
        if (call.KeyNamed(&band, 0, kBandNames) != TOKENSTATUS_GOOD) {
            return TOKENSTATUS_OUT_OF_RANGE_PARM;
        }
        // The answer is the run count, then first, last and value for each run. Only the first of
        // the three run values carries data; the other two are passed as 0.
        const auto runs = BuildChannelRuns(band, [&](uint16_t slot) {
            return std::array<int8_t, 3>{RxlevAt(image, slot), 0, 0};
        });
        AnswerWriter answer = call.Answer(1);
        answer.U16(static_cast<uint16_t>(runs.size()));
        for (const ChannelRun &run : runs) {
            answer.U16(run.first);
            answer.U16(run.last);
            answer.S16(run.values[0]);
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

// The keyword name selects the ConvertRow, and a name not in kConvertRows succeeds without doing
// anything. PARSE and SET share ParseConvert, which tells them apart by the operation.
int Process_CONVERT_TABLE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const ConvertRow *table = RowFor<ConvertRow>(kConvertRows, call.Name());
    if (table == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseConvert(call, *table);
    case PARMOP_PRINT:
        PrintConvert(call, *table);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint16_t band = 0;
        uint16_t kind = 0;
        // GET is keyed by band and kind and answers every value of that one list in order.
        int status = call.BandAndKind(&band, &kind, table->kinds);
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        const ImageView image = call.Dependent();
        AnswerWriter answer = call.Answer(2);
        for (uint16_t i = 0; i < table->values; ++i) {
            answer.U16(image.GetU16(ConvertWord(*table, band, kind, i)).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_OPTIONS:
        // Only TX_DB_CONVERT has listsOptions set; it offers the single option text N/A.
        if (table->listsOptions) {
            call.state.parmText.AppendF("%s", "N/A");
            call.SetOptionCount(1);
        }
        return TOKENSTATUS_GOOD;
    }
    return TOKENSTATUS_GOOD;
}

int Process_TX_OLC_PARM(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    uint16_t band = 0;
    uint16_t level = 0;
    switch (call.Op()) {
    // SET first insists on all four tokens and then falls through to the PARSE code: band name,
    // level below kPowerLevels and two words. Both words are stored at the same index of the two
    // OLC tables, and only when all four tokens are good.
    case PARMOP_SET:
        if (const int status = call.RequireCount(4); status != TOKENSTATUS_GOOD) {
            return status;
        }
        [[fallthrough]];
    case PARMOP_PARSE: {
        uint16_t first = 0;
        uint16_t second = 0;
        int status = call.Named(&band, 0, kBandNames);
        status = status == TOKENSTATUS_GOOD ? call.U16(&level, 1, 0, kPowerLevels - 1) : status;
        status = status == TOKENSTATUS_GOOD ? call.U16(&first, 2, 0, 0xFFFF) : status;
        status = status == TOKENSTATUS_GOOD ? call.U16(&second, 3, 0, 0xFFFF) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutU16(OlcWord(kOlcFirst, band, level), first);
            image.PutU16(OlcWord(kOlcSecond, band, level), second);
        }
        return status;
    }
    case PARMOP_PRINT:
        // Prints one line per band and level, with a blank line after each band.
        for (band = 0; band < kBands; ++band) {
            for (level = 0; level < kPowerLevels; ++level) {
                std::fprintf(call.Out(), "%s\t%s\t%d\t%u\t%u\n", call.Name(), kBandNames[band].name, level,
                             image.GetU16(OlcWord(kOlcFirst, band, level)).value_or(0),
                             image.GetU16(OlcWord(kOlcSecond, band, level)).value_or(0));
            }
            std::fputs("\n", call.Out());
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        // GET is keyed by band and level and answers the two words.
        int status = call.KeyNamed(&band, 0, kBandNames);
        status = status == TOKENSTATUS_GOOD ? call.KeyU16(&level, 1, 0, kPowerLevels - 1) : status;
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerWriter answer = call.Answer(2);
        answer.U16(image.GetU16(OlcWord(kOlcFirst, band, level)).value_or(0));
        answer.U16(image.GetU16(OlcWord(kOlcSecond, band, level)).value_or(0));
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
