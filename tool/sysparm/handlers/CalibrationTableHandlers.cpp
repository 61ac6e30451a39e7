/*
 * Handlers for calibration tables stored at fixed offsets of the independent image. Row-table
 * keywords pass their table and a per-row function to ForRow. The appended lists, CAL_ADC_TEMP and
 * CAL_TEMP_DELTA, keep their next free index in state.lists, so successive parse lines continue
 * where the previous one stopped. The other tables are rewritten in place by each line.
 */
#include "CalibrationTableHandlers.h"

#include <array>
#include <cstdio>
#include <vector>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// position names the counter in state.lists that this list appends at.
struct AdcTempRow {
    const char *name;
    uint32_t offset;
    uint16_t ListPositions::*position;
};
constexpr AdcTempRow kAdcTemps[] = {{"CAL_ADC_TEMP", 24786, &ListPositions::calAdcTemp},
                                    {"CAL_ADC_TEMP2", 25298, &ListPositions::calAdcTemp2}};
// 256 values per list, printed as 16 lines of 16.
constexpr uint16_t kAdcTempValues = 256;
constexpr int kAdcTempPerLine = 16;

// Two arrays of 24 words, the second starting 48 bytes after the first, filled in step by each
// line's pair.
constexpr uint32_t kTempDeltaFirst = 25810;
constexpr uint32_t kTempDeltaSecond = 25858;
constexpr uint16_t kTempDeltaEntries = 24;

struct PairRow {
    const char *name;
    uint32_t offset;
};
// Each pair is two words, at offset and offset + 2.
constexpr PairRow kAudioAligns[] = {{"AUDIO_ALIGN_IN", 25956}, {"AUDIO_ALIGN_OUT", 25960}};
constexpr PairRow kTxScaleWords[] = {{"TXSCALE_VOLTS", 25972}, {"TXSCALE_TEMPS", 25978}};
// Each TXSCALE words row holds three words.
constexpr int kTxScaleWordCount = 3;

// TXSCALE_TABLE: signed bytes [band][modulation][voltage 4][temperature 4][4], bytes 0-2 used.
constexpr uint32_t kTxScaleTable = 25986;
constexpr uint16_t kScaleSteps = 4;
constexpr int kScaleValues = 3;
// Four bytes per entry and two modulations per band. For example, band 1, modulation 0, volt 2,
// temp 3 gives index ((2*4+2)*4+3) = 43 and byte 25986 + 172 = 26158.
uint32_t ScaleEntry(uint16_t band, uint16_t modulation, uint16_t volt, uint16_t temp) {
    return kTxScaleTable + 4u * (((2u * band + modulation) * kScaleSteps + volt) * kScaleSteps + temp);
}

// A count word at countOffset, followed by up to entries words.
struct BattRow {
    const char *name;
    uint32_t countOffset;
    int entries;
};
constexpr BattRow kBattTables[] = {{"BATT_LEVEL_TABLE", 26968, 10}, {"BATT_TEMP_TABLE", 26996, 20}};

// Values stored one by one as they convert (a failed one as 0 or as the
// value before it); the first failure is returned.
template <typename Store>
int StoreEachValue(HandlerCall &call, int first, int n, int32_t lo, int32_t hi, Store store) {
    // The reported position is the failing token index + 2, and later values are still stored.
    int result = TOKENSTATUS_GOOD;
    int position = 0;
    int16_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int status = call.S16(&value, first + i, lo, hi);
        store(i, value);
        if (status != TOKENSTATUS_GOOD && result == TOKENSTATUS_GOOD) {
            result = status;
            position = first + i + 2;
        }
    }
    return result == TOKENSTATUS_GOOD ? result : call.Fail(result, position);
}

// Set forms with a fixed count check it themselves (the engine does not).
int CheckSetCount(HandlerCall &call, int wanted) {
    // Only set checks the count here; parse accepts any count.
    return call.Op() == PARMOP_SET ? call.RequireCount(wanted) : TOKENSTATUS_GOOD;
}
// A parse line may carry at most 16 values, each appended at the shared position, until the list
// holds 256. Running out of room reports the failing token index + 2.
int CalAdcTemp(HandlerCall &call, const AdcTempRow &list) {
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        if (call.Count() > kAdcTempPerLine) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, kAdcTempPerLine);
        }
        // Refers to the counter in state.lists, so advancing it carries over to the next line of
        // the same list.
        uint16_t &position = call.state.lists.*(list.position);
        int16_t value = 0;
        for (int i = 0; i < call.Count(); ++i) {
            if (position >= kAdcTempValues) {
                return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, i + 2);
            }
            // A value that does not convert is still appended.
            const int status = call.S16(&value, i, -32768, 32767);
            image.PutS16(list.offset + 2u * position, value);
            ++position;
            if (status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        // Print always writes all 256 values, including ones never parsed.
        for (uint16_t line = 0; line < kAdcTempValues / kAdcTempPerLine; ++line) {
            std::fprintf(call.Out(), "%s\t", call.Name());
            for (uint16_t i = 0; i < kAdcTempPerLine; ++i) {
                std::fprintf(call.Out(), "%d\t",
                             image.GetS16(list.offset + 2u * (line * kAdcTempPerLine + i)).value_or(0));
            }
            std::fputs("\n", call.Out());
        }
    }
    return TOKENSTATUS_GOOD;
}

// Both values must be 0..159; nothing is stored unless both convert. Only parse and print do work.
int AudioAlign(HandlerCall &call, const PairRow &pair) {
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        uint16_t first = 0;
        uint16_t second = 0;
        int status = call.U16(&first, 0, 0, 159);
        status = status == TOKENSTATUS_GOOD ? call.U16(&second, 1, 0, 159) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutU16(pair.offset, first);
            image.PutU16(pair.offset + 2, second);
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        std::fprintf(call.Out(), "%s\t%u\t%u\n", call.Name(), image.GetU16(pair.offset).value_or(0),
                     image.GetU16(pair.offset + 2).value_or(0));
    }
    return TOKENSTATUS_GOOD;
}

// Parse and set convert all three words before storing any, so a failing line changes nothing; set
// also requires exactly three tokens. Print writes them in hex, and get answers them as words.
int TxscaleWords(HandlerCall &call, const PairRow &words) {
    ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        if (const int status = CheckSetCount(call, kTxScaleWordCount); status != TOKENSTATUS_GOOD) {
            return status;
        }
        std::array<uint16_t, kTxScaleWordCount> values{};
        for (int i = 0; i < kTxScaleWordCount; ++i) {
            if (const int status = call.U16(&values[static_cast<std::size_t>(i)], i, 0, 0xFFFF);
                status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        for (uint32_t i = 0; i < kTxScaleWordCount; ++i) {
            image.PutU16(words.offset + 2u * i, values[i]);
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT:
        std::fputs(call.Name(), call.Out());
        for (uint32_t i = 0; i < kTxScaleWordCount; ++i) {
            std::fprintf(call.Out(), "\t0x%04X", image.GetU16(words.offset + 2u * i).value_or(0));
        }
        std::fputs("\n", call.Out());
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        AnswerWriter answer = call.Answer(0);
        for (uint32_t i = 0; i < kTxScaleWordCount; ++i) {
            answer.U16(image.GetU16(words.offset + 2u * i).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

// Every value converts before any is written. The count word records how many values the line
// gave, and entries past that count keep their old contents but are not printed. A line with no
// values stores count 0.
int BattTable(HandlerCall &call, const BattRow &table) {
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        if (call.Count() > table.entries) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, table.entries);
        }
        std::vector<uint16_t> values(static_cast<std::size_t>(call.Count()));
        for (int i = 0; i < call.Count(); ++i) {
            if (const int status = call.U16(&values[static_cast<std::size_t>(i)], i, 0, 0xFFFF);
                status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        image.PutU16(table.countOffset, static_cast<uint16_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            image.PutU16(table.countOffset + 2u + 2u * static_cast<uint32_t>(i), values[i]);
        }
        return TOKENSTATUS_GOOD;
    }
    if (call.Op() == PARMOP_PRINT) {
        const uint16_t stored = image.GetU16(table.countOffset).value_or(0);
        std::fprintf(call.Out(), "%s\t", call.Name());
        for (uint32_t i = 0; i < stored && i < static_cast<uint32_t>(table.entries); ++i) {
            std::fprintf(call.Out(), "0x%x\t", image.GetU16(table.countOffset + 2u + 2u * i).value_or(0));
        }
        std::fputs("\n", call.Out());
    }
    return TOKENSTATUS_GOOD;
}
} // namespace

int Process_CAL_ADC_TEMP(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    return ForRow<AdcTempRow>(state, row, tokens, count, context, kAdcTemps, CalAdcTemp);
}

// Each parse line appends one pair at state.lists.calTempDelta, which advances only when both
// values convert. Once 24 pairs are stored, further lines fail at position 1. Print writes all 24
// pairs.
int Process_CAL_TEMP_DELTA(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        uint16_t &position = state.lists.calTempDelta;
        if (position >= kTempDeltaEntries) {
            return call.Fail(TOKENSTATUS_TOO_MANY_PARMS, 1);
        }
        uint16_t first = 0;
        uint16_t second = 0;
        int status = call.U16(&first, 0, 0, 0xFFFF);
        status = status == TOKENSTATUS_GOOD ? call.U16(&second, 1, 0, 0xFFFF) : status;
        if (status == TOKENSTATUS_GOOD) {
            image.PutU16(kTempDeltaFirst + 2u * position, first);
            image.PutU16(kTempDeltaSecond + 2u * position, second);
            ++position;
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        for (uint32_t i = 0; i < kTempDeltaEntries; ++i) {
            std::fprintf(call.Out(), "%s\t%u\t%u\n", call.Name(),
                         image.GetU16(kTempDeltaFirst + 2u * i).value_or(0),
                         image.GetU16(kTempDeltaSecond + 2u * i).value_or(0));
        }
    }
    return TOKENSTATUS_GOOD;
}

int Process_AUDIO_ALIGN(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    return ForRow<PairRow>(state, row, tokens, count, context, kAudioAligns, AudioAlign);
}

int Process_TXSCALE_WORDS(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    return ForRow<PairRow>(state, row, tokens, count, context, kTxScaleWords, TxscaleWords);
}

// Parse and set read the band and modulation, a voltage step 0..3 at token 2 and a temperature
// step 0..3 at token 3, then three signed values -127..127 from token 4. Set also requires seven
// tokens. Get answers the 16 entries of one band and modulation, three bytes each, in
// volt-then-temp order.
int Process_TXSCALE_TABLE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    uint16_t band = 0;
    uint16_t modulation = 0;
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        uint16_t volt = 0;
        uint16_t temp = 0;
        int status = CheckSetCount(call, 4 + kScaleValues);
        status = status == TOKENSTATUS_GOOD ? call.BandAndKind(&band, &modulation, kModulationNames) : status;
        status = status == TOKENSTATUS_GOOD ? call.U16(&volt, 2, 0, kScaleSteps - 1) : status;
        status = status == TOKENSTATUS_GOOD ? call.U16(&temp, 3, 0, kScaleSteps - 1) : status;
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        const uint32_t entry = ScaleEntry(band, modulation, volt, temp);
        // Only the low byte is kept, so -1 is stored as 0xFF and printed back through the int8
        // cast as -1.
        return StoreEachValue(call, 4, kScaleValues, -127, 127, [&](int i, int16_t value) {
            image.PutU8(entry + static_cast<uint32_t>(i), static_cast<uint8_t>(value));
        });
    }
    case PARMOP_PRINT:
        // Every band and modulation is printed, each of the 16 entries on its own line.
        for (band = 0; band < kBands; ++band) {
            for (modulation = 0; modulation < kModulations; ++modulation) {
                std::fputs("\n", call.Out());
                for (uint16_t volt = 0; volt < kScaleSteps; ++volt) {
                    for (uint16_t temp = 0; temp < kScaleSteps; ++temp) {
                        const uint32_t entry = ScaleEntry(band, modulation, volt, temp);
                        std::fprintf(call.Out(), "\n%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\n", call.Name(),
                                     kBandNames[band].name, kModulationNames[modulation].name, volt, temp,
                                     static_cast<int8_t>(image.GetU8(entry).value_or(0)),
                                     static_cast<int8_t>(image.GetU8(entry + 1).value_or(0)),
                                     static_cast<int8_t>(image.GetU8(entry + 2).value_or(0)));
                    }
                }
            }
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        if (const int status = call.BandAndKind(&band, &modulation, kModulationNames);
            status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerWriter answer = call.Answer(2);
        for (uint16_t volt = 0; volt < kScaleSteps; ++volt) {
            for (uint16_t temp = 0; temp < kScaleSteps; ++temp) {
                for (uint32_t k = 0; k < kScaleValues; ++k) {
                    answer.U8(image.GetU8(ScaleEntry(band, modulation, volt, temp) + k).value_or(0));
                }
            }
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_BATT_TABLE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    return ForRow<BattRow>(state, row, tokens, count, context, kBattTables, BattTable);
}

} // namespace vrdn::sysparm
