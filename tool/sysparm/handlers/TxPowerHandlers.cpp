/*
 * Handles the transmit power keywords: the TX_POWER_PARM words by band, modulation and level, the
 * per-modulation TX_TRDR values, the TX_TA_ADJUST bytes and two level select tables. Each handler
 * switches on call.Op(). Parse and set check tokens and write into the call.Independent() image,
 * print writes the whole table back as keyword lines, and get writes the stored values into an
 * answer. The TX_TRDR and level select handlers are driven by row tables, so one function serves
 * two keywords that differ only in offset, bounds and print layout.
 */
#include "TxPowerHandlers.h"

#include <array>
#include <cstdio>
#include <string>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// Tables of TX_POWER_PARM in storage order; values 1, 2, 4, 3, 5 go to the
// first five (3 and 4 swap), 6..9 packed into the sixth, 10 into the last.
constexpr uint32_t kPowerTables[] = {27080, 27384, 27992, 28296, 28600, 28904, 29208};
// Table t takes v[kLineValueOfTable[t]], so the table at 27992 takes v[3].
constexpr std::size_t kLineValueOfTable[] = {0, 1, 3, 2, 4};
constexpr int kPowerValues = 10;

uint32_t PowerWord(uint32_t table, uint16_t band, uint16_t modulation, uint16_t level) {
    // Each table holds 38 words per band, so band 1, modulation 0, level 2 of the first table
    // lands at 27080 + 2 * (38 + 2) = 27160.
    return table + 2u * (38u * band + kPowerLevels * modulation + level);
}

// Band, modulation and level from tokens 0..2 or from get keys 0..2.
int ReadPowerKey(HandlerCall &call, uint16_t *band, uint16_t *modulation, uint16_t *level) {
    // Get takes its key from the request keys instead of line tokens, with the same names and the
    // same level range.
    if (call.Op() == PARMOP_GET) {
        int status = call.KeyNamed(band, 0, kBandNames);
        status = status == TOKENSTATUS_GOOD ? call.KeyNamed(modulation, 1, kModulationNames) : status;
        return status == TOKENSTATUS_GOOD ? call.KeyU16(level, 2, 0, kPowerLevels - 1) : status;
    }
    int status = call.Named(band, 0, kBandNames);
    status = status == TOKENSTATUS_GOOD ? call.Named(modulation, 1, kModulationNames) : status;
    return status == TOKENSTATUS_GOOD ? call.U16(level, 2, 0, kPowerLevels - 1) : status;
}

int ParsePowerParm(HandlerCall &call) {
    if (call.Op() == PARMOP_SET) {
        // Set needs band, modulation, level and all ten values, which is 13 tokens.
        if (const int status = call.RequireCount(3 + kPowerValues); status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    uint16_t band = 0;
    uint16_t modulation = 0;
    uint16_t level = 0;
    int status = ReadPowerKey(call, &band, &modulation, &level);
    std::array<uint16_t, kPowerValues> v{};
    // A failed key skips the loop, and the loop stops at the first bad value.
    for (int i = 0; i < kPowerValues && status == TOKENSTATUS_GOOD; ++i) {
        // Values 7 and 9 are bounded by the value before them.
        int32_t upper = 0xFFFF;
        // Values 6 and 8 are at most 5 and value 10 is at most 2, so values 6 to 9 each fit the
        // four bits they are packed into.
        if (i == 5 || i == 7) {
            upper = 5;
        } else if (i == 6 || i == 8) {
            // The bound is the value just read, so if value 6 is 3, value 7 is allowed only in
            // 0..3.
            upper = v[static_cast<std::size_t>(i - 1)];
        } else if (i == 9) {
            upper = 2;
        }
        status = call.U16(&v[static_cast<std::size_t>(i)], 3 + i, 0, upper);
    }
    // No table is written unless every token passed.
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    ImageView image = call.Independent();
    for (std::size_t t = 0; t < std::size(kLineValueOfTable); ++t) {
        image.PutU16(PowerWord(kPowerTables[t], band, modulation, level), v[kLineValueOfTable[t]]);
    }
    image.PutU16(PowerWord(kPowerTables[5], band, modulation, level),
                 static_cast<uint16_t>(v[5] << 12 | v[6] << 8 | v[7] << 4 | v[8]));
    image.PutU16(PowerWord(kPowerTables[6], band, modulation, level), v[9]);
    return TOKENSTATUS_GOOD;
}

void PrintPowerParm(HandlerCall &call) {
    const ImageView image = call.Independent();
    const std::string rule = "//" + std::string(83, '*');
    std::fprintf(call.Out(), "\n%s\n", rule.c_str());
    std::fprintf(call.Out(), "%s\n", "// Setup Tx Power Parameter tables");
    std::fprintf(call.Out(), "%s\n", rule.c_str());
    std::fprintf(call.Out(), "%s\n",
                 "//              Bnd    Modu\tLvl   Ped\tBase\tPeak\tOff  UpIdx    UpDly   DnIdx   DnDly   "
                 "GPIO\t Tx Power");
    std::fprintf(call.Out(), "%s\n",
                 "//              ===    ====\t===   ====\t====\t====\t===  =====    =====   =====   =====   "
                 "=====\t ========");
    // Prints one line per level with all seven words, the sixth split back into its four nibbles,
    // and a blank line after each modulation.
    for (uint16_t band = 0; band < kBands; ++band) {
        for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
            for (uint16_t level = 0; level < kPowerLevels; ++level) {
                std::array<unsigned, 7> w{};
                for (std::size_t t = 0; t < w.size(); ++t) {
                    // Words that cannot be read print as 0.
                    w[t] = image.GetU16(PowerWord(kPowerTables[t], band, modulation, level)).value_or(0);
                }
                std::fprintf(call.Out(), "%s%8s\t%s\t%d", call.Name(), kBandNames[band].name,
                             kModulationNames[modulation].name, level);
                std::fprintf(call.Out(), "\t%u\t%u\t%u\t%u\t%u", w[0], w[1], w[2], w[3], w[4]);
                std::fprintf(call.Out(), "\t%u\t%u\t%u\t%u\t%u\n", w[5] >> 12, (w[5] >> 8) & 0xF,
                             (w[5] >> 4) & 0xF, w[5] & 0xF, w[6]);
            }
            std::fputs("\n", call.Out());
        }
    }
    std::fprintf(call.Out(), "%s\n\n", rule.c_str());
}

// One row per TX_TRDR keyword, found by the line's name. It holds the offset of the keyword's
// signed word per modulation, the accepted value range, and whether print puts a space instead of
// a tab before the value.
struct TrdrRow {
    const char *name;
    uint32_t offset;
    int32_t lower;
    int32_t upper;
    bool blankBeforeValue;
};
constexpr TrdrRow kTrdrRows[] = {{"TX_TRDR0", 31238, 10, 500, true},
                                 {"TX_TRDR_ADJUST", 31242, -32, 32, false}};

// One byte per band and modulation at offset 2 * band + modulation, each value in -8..8.
constexpr uint32_t kTaAdjustOffset = 31246;
constexpr int32_t kTaLimit = 8;
// Signed bytes [band][modulation][level 19], each 0..2.
struct LevelSelectRow {
    const char *name;
    uint32_t offset;
    bool storeFailed; // a failed value is stored (as 0) and the rest still read
    bool bandBreak;   // the print puts a line end before each band
};
constexpr LevelSelectRow kLevelSelects[] = {{"TXSCALE_TABLE_SELECT", 26498, true, true},
                                            {"TX_POWER_ADJUST_SELECT", 42780, false, false}};

uint32_t SelectByte(const LevelSelectRow &table, uint16_t band, uint16_t modulation, uint16_t level) {
    // Band 1, modulation 1, level 0 is the byte at offset + 3 * kPowerLevels.
    return table.offset + (2u * band + modulation) * kPowerLevels + level;
}

int ParseLevelSelect(HandlerCall &call, const LevelSelectRow &table) {
    if (call.Op() == PARMOP_SET) {
        // Set needs band, modulation and one value per level.
        if (const int status = call.RequireCount(2 + kPowerLevels); status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    uint16_t band = 0;
    uint16_t modulation = 0;
    if (const int status = call.BandAndKind(&band, &modulation, kModulationNames);
        status != TOKENSTATUS_GOOD) {
        return status;
    }
    int first = TOKENSTATUS_GOOD;
    int position = 0;
    int16_t value = 0;
    // Without storeFailed the loop ends at the first bad value, and the earlier levels stay
    // written; with it, every level is read and stored.
    for (uint16_t level = 0; level < kPowerLevels && (first == TOKENSTATUS_GOOD || table.storeFailed);
         ++level) {
        const int status = call.S16(&value, 2 + level, 0, 2);
        if (status == TOKENSTATUS_GOOD || table.storeFailed) {
            call.Independent().PutU8(SelectByte(table, band, modulation, level), static_cast<uint8_t>(value));
        }
        if (status != TOKENSTATUS_GOOD && first == TOKENSTATUS_GOOD) {
            first = status;
            // Only the first failure is reported, at position level + 4, so a bad value at level 0
            // gives 4.
            position = level + 4;
        }
    }
    return first == TOKENSTATUS_GOOD ? first : call.Fail(first, position);
}

int LevelSelect(HandlerCall &call, const LevelSelectRow &table) {
    const ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseLevelSelect(call, table);
    case PARMOP_PRINT:
        // Print gives one line per band and modulation, with every level as a signed number.
        for (uint16_t band = 0; band < kBands; ++band) {
            if (table.bandBreak) {
                std::fputs("\n", call.Out());
            }
            for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
                std::fprintf(call.Out(), "%s\t%s\t%s\t", call.Name(), kBandNames[band].name,
                             kModulationNames[modulation].name);
                for (uint16_t level = 0; level < kPowerLevels; ++level) {
                    std::fprintf(call.Out(), "%d\t",
                                 static_cast<int8_t>(
                                     image.GetU8(SelectByte(table, band, modulation, level)).value_or(0)));
                }
                std::fputs("\n", call.Out());
            }
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint16_t band = 0;
        uint16_t modulation = 0;
        if (const int status = call.BandAndKind(&band, &modulation, kModulationNames);
            status != TOKENSTATUS_GOOD) {
            return status;
        }
        AnswerWriter answer = call.Answer(2);
        // Get answers the stored bytes of all levels for the keyed band and modulation.
        for (uint16_t level = 0; level < kPowerLevels; ++level) {
            answer.U8(image.GetU8(SelectByte(table, band, modulation, level)).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}
} // namespace

int Process_TX_POWER_PARM(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParsePowerParm(call);
    case PARMOP_PRINT:
        PrintPowerParm(call);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        uint16_t band = 0;
        uint16_t modulation = 0;
        uint16_t level = 0;
        if (const int status = ReadPowerKey(call, &band, &modulation, &level); status != TOKENSTATUS_GOOD) {
            return status;
        }
        const ImageView image = call.Independent();
        AnswerWriter answer = call.Answer(3);
        // Get answers the seven stored words in table order, so values 3 and 4 come back swapped
        // and the sixth word is still packed.
        for (const uint32_t table : kPowerTables) {
            answer.U16(image.GetU16(PowerWord(table, band, modulation, level)).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_TX_TRDR(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // A name missing from kTrdrRows is accepted and ignored for every operation.
    const TrdrRow *trdr = RowFor<TrdrRow>(kTrdrRows, call.Name());
    if (trdr == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    uint16_t modulation = 0;
    switch (call.Op()) {
    case PARMOP_SET:
        if (const int status = call.RequireCount(2); status != TOKENSTATUS_GOOD) {
            return status;
        }
        // Set only adds the token count check before falling into the parse path.
        [[fallthrough]];
    case PARMOP_PARSE: {
        if (const int status = call.Named(&modulation, 0, kModulationNames); status != TOKENSTATUS_GOOD) {
            return status;
        }
        // The entry is written even when the value fails (with 0).
        int16_t value = 0;
        const int status = call.S16(&value, 1, trdr->lower, trdr->upper);
        // Each modulation has its own signed word, two bytes after the previous one.
        image.PutS16(trdr->offset + 2u * modulation, value);
        return status;
    }
    case PARMOP_PRINT:
        for (modulation = 0; modulation < kModulations; ++modulation) {
            const int value = image.GetS16(trdr->offset + 2u * modulation).value_or(0);
            if (trdr->blankBeforeValue) {
                std::fprintf(call.Out(), "%s\t%s %d\n", call.Name(), kModulationNames[modulation].name,
                             value);
            } else {
                std::fprintf(call.Out(), "%s\t%s\t%d\n", call.Name(), kModulationNames[modulation].name,
                             value);
            }
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        // Get reads the modulation from request key 0 and answers one signed word.
        if (const int status = call.KeyNamed(&modulation, 0, kModulationNames); status != TOKENSTATUS_GOOD) {
            return status;
        }
        call.Answer(1).S16(image.GetS16(trdr->offset + 2u * modulation).value_or(0));
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_TX_TA_ADJUST(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    // Set and get cover the whole table in storage order, one token or answer byte per entry.
    constexpr int kEntries = kBands * kModulations;
    switch (call.Op()) {
    case PARMOP_PARSE: {
        uint16_t band = 0;
        uint16_t modulation = 0;
        int status = call.BandAndKind(&band, &modulation, kModulationNames);
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        int16_t value = 0;
        status = call.S16(&value, 2, -kTaLimit, kTaLimit);
        // Parse stores the byte even when the value fails, as TX_TRDR does, and still returns the
        // failure.
        image.PutU8(kTaAdjustOffset + 2u * band + modulation, static_cast<uint8_t>(value));
        return status;
    }
    case PARMOP_SET: {
        if (const int status = call.RequireCount(kEntries); status != TOKENSTATUS_GOOD) {
            return status;
        }
        // Set stops at the first bad value, and the bytes before it stay written.
        for (int i = 0; i < kEntries; ++i) {
            int16_t value = 0;
            if (const int status = call.S16(&value, i, -kTaLimit, kTaLimit); status != TOKENSTATUS_GOOD) {
                return status;
            }
            image.PutU8(kTaAdjustOffset + static_cast<uint32_t>(i), static_cast<uint8_t>(value));
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT:
        std::fprintf(call.Out(), "\n%s\n",
                     "//*********************** TX_TA_ADJUST ***********************************");
        std::fprintf(call.Out(), "%s\n", "//\t       Bnd    Modu   ADJUST");
        std::fprintf(call.Out(), "%s\n", "//\t\t===    ====   ===");
        for (uint16_t band = 0; band < kBands; ++band) {
            for (uint16_t modulation = 0; modulation < kModulations; ++modulation) {
                // Bytes print as signed numbers.
                std::fprintf(
                    call.Out(), "%s%8s\t%s\t%d\n", call.Name(), kBandNames[band].name,
                    kModulationNames[modulation].name,
                    static_cast<int8_t>(image.GetU8(kTaAdjustOffset + 2u * band + modulation).value_or(0)));
            }
        }
        std::fprintf(call.Out(), "\n%s\n", ("//" + std::string(59, '*')).c_str());
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        AnswerWriter answer = call.Answer(0);
        for (uint32_t i = 0; i < kEntries; ++i) {
            // Get answers the raw bytes, so a stored -8 arrives as 248.
            answer.U8(image.GetU8(kTaAdjustOffset + i).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_LEVEL_SELECT(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    // Both select tables share LevelSelect; ForRow is given the row table and that function.
    return ForRow<LevelSelectRow>(state, row, tokens, count, context, kLevelSelects, LevelSelect);
}

} // namespace vrdn::sysparm
