/*
 * Stores and prints two families of audio tables in the independent image, each row picked by the
 * numeric keyword id passed to the handler. IIR and equalizer coefficient groups go through the
 * CoefficientBlock helpers for storing, printing and answering. Path gains and offsets are plain
 * per-mode word rows handled in this file. Parse errors report a position through context as token
 * index + 2, and in PRINT context is the output stream; an id with no row succeeds without doing
 * anything.
 */
#include "EqualizerHandlers.h"

#include <cstdio>
#include <span>

#include "CoefficientBlock.h"
#include "LineValues.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {

namespace {
constexpr int kIirGroups = 5;
constexpr uint32_t kEqModes = 6;
constexpr const char *kGroupRule =
    "//------------------------------------------------------------------------";
constexpr const char *kEqRule =
    "// Equalizer_mode - Normal       band     B0        B1        A1        B2       A2";

struct IirBlock {
    int keywordId;
    CoefficientBlock block;
    const char *rule;
};

// Maps each keyword id to its coefficient block and print rule; the comment after each entry names
// the keyword.
constexpr IirBlock kIirBlocks[] = {
    {931, {70440 + 4, 108, 9, kIirGroups}, kGroupRule},  // PR_DAC_IIR
    {932, {70440 + 54, 108, 9, kIirGroups}, kGroupRule}, // AUDVOC_ADAC_IIR
    {935, {43464, 50, 6, kIirGroups}, kEqRule},          // AUDVOC_AEQCOF
    {938, {43032, 50, 6, kIirGroups}, kEqRule},          // AUDVOC_PEQCOF
};

// One per-mode word table: value i of mode m is the word at base + 2 × (values × m + i).
struct PathRows {
    int keywordId;
    uint32_t base;
    uint32_t values;
    const char *heading;
    const char *rule;
};

constexpr const char *kOffsetHeading =
    "//        Equalizer_mode   path0_offset  path1_offset  path2_offset  path3_offset  "
    "path4_offset   path5_offset";
constexpr const char *kOffsetRule =
    "//        "
    "----------------------------------------------------------------------------------------------------";

// Each gain row is 6 modes × 5 words = 60 bytes, so 43764 + 60 reaches the AEQPATHOFST base 43824
// and 43332 + 60 reaches 43392. Each offset row is 6 × 6 words = 72 bytes.
constexpr PathRows kPathRows[] = {
    {936, 43764, 5, "//\t\tEqualizer_mode    Band1_Gain   Band2_Gain   Band3_Gain   Band4_Gain  Band5_Gain",
     "//\t\t-------------------------------------------------------------------------------"}, // AUDVOC_AEQPATHGAIN
    {939, 43332, 5,
     "//         Equalizer_mode    Band1_Gain   Band2_Gain   Band3_Gain   Band4_Gain  Band5_Gain",
     "//         -------------------------------------------------------------------------------"}, // AUDVOC_PEQPATHGAIN
    {937, 43824, 6, kOffsetHeading, kOffsetRule}, // AUDVOC_AEQPATHOFST
    {940, 43392, 6, kOffsetHeading, kOffsetRule}, // AUDVOC_PEQPATHOFST
};

// Linear search by keyword id. It returns nullptr when the id is absent, which each handler treats
// as nothing to do.
template <typename Entry> const Entry *Find(std::span<const Entry> entries, int keywordId) {
    for (const Entry &entry : entries) {
        if (entry.keywordId == keywordId) {
            return &entry;
        }
    }
    return nullptr;
}

// On a short line, stores the position just past the last token (count + 2) in context.
bool EnoughTokens(int count, int needed, void *context) {
    if (count >= needed) {
        return true;
    }
    *static_cast<int *>(context) = count + 2;
    return false;
}

// The line is mode, group 1..5, then kGroupCoefficients values from token 2. A mode not below the
// block's modes reports position 2, and a group outside 1..5 reports position 3. The group is
// passed to StoreGroup zero-based.
int ParseIir(CompilerState &state, const IirBlock &entry, char **tokens, int count, void *context) {
    if (!EnoughTokens(count, 2 + kGroupCoefficients, context)) {
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    LineValues values(tokens, count);
    uint32_t mode = 0;
    uint32_t group = 0;
    if (!values.Index(0, 0, static_cast<uint32_t>(entry.block.modes) - 1, &mode)) {
        *static_cast<int *>(context) = 2;
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    if (!values.Index(1, 1, kIirGroups, &group)) {
        *static_cast<int *>(context) = 3;
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    StoreGroup(state.Independent(), entry.block, static_cast<int>(mode), static_cast<int>(group - 1), values,
               2);
    return TOKENSTATUS_GOOD;
}

// The line is a mode from 0 to 5 followed by the row's values; only the token count and the mode
// are reported as errors here. Example: AUDVOC_AEQPATHGAIN mode 2, value 3 lands at 43764 + 2 × (5
// × 2 + 3) = 43790.
int ParsePath(CompilerState &state, const PathRows &entry, char **tokens, int count, void *context) {
    if (!EnoughTokens(count, 1 + static_cast<int>(entry.values), context)) {
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    LineValues values(tokens, count);
    uint32_t mode = 0;
    if (!values.Index(0, 0, kEqModes - 1, &mode)) {
        *static_cast<int *>(context) = 2;
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    ImageView image = state.Independent();
    for (uint32_t i = 0; i < entry.values; ++i) {
        image.PutU16(entry.base + 2 * (entry.values * mode + i),
                     static_cast<uint16_t>(values.Unsigned(static_cast<int>(1 + i), 0, 65535)));
    }
    return TOKENSTATUS_GOOD;
}

// Prints the heading and rule, then six lines, each the keyword with the mode right-aligned in 8
// columns and the values as tab-separated 0x%04X.
void PrintPath(CompilerState &state, const PathRows &entry, const char *keyword, std::FILE *out) {
    const ImageView image = state.Independent();
    std::fprintf(out, "\n%s", entry.heading);
    std::fprintf(out, "\n%s\n", entry.rule);
    for (uint32_t mode = 0; mode < kEqModes; ++mode) {
        std::fprintf(out, "%s%8d", keyword, static_cast<int>(mode));
        for (uint32_t i = 0; i < entry.values; ++i) {
            std::fprintf(out, "\t0x%04X",
                         image.GetU16(entry.base + 2 * (entry.values * mode + i)).value_or(0));
        }
        std::fputs("\n", out);
    }
}

int PathHandler(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count, void *context) {
    const PathRows *entry = Find<PathRows>(kPathRows, keywordId);
    if (entry == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    switch (state.operation) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParsePath(state, *entry, tokens, count, context);
    case PARMOP_PRINT:
        PrintPath(state, *entry, SysparmKeywordTable[row].name, static_cast<std::FILE *>(context));
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        const ImageView image = state.Independent();
        // GET answers the whole table mode by mode from byte 0 of parmText: 30 words for a gain
        // row, 36 for an offset row.
        for (uint32_t i = 0; i < kEqModes * entry->values; ++i) {
            state.parmText.PutU16(2 * i, image.GetU16(entry->base + 2 * i).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}
} // namespace

int Process_IIR_COEF(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                     void *context) {
    const IirBlock *entry = Find<IirBlock>(kIirBlocks, keywordId);
    if (entry == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    switch (state.operation) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseIir(state, *entry, tokens, count, context);
    case PARMOP_PRINT:
        PrintGroupLines(static_cast<std::FILE *>(context), SysparmKeywordTable[row].name, state.Independent(),
                        entry->block, entry->rule);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        AnswerGroups(state.parmText, 0, state.Independent(), entry->block);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

// Both entry points go to PathHandler. The keyword id alone picks the row, so either one serves
// any of the four ids.
int Process_EQ_PATH_GAIN(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                         void *context) {
    return PathHandler(state, keywordId, row, tokens, count, context);
}

int Process_EQ_PATH_OFFSET(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context) {
    return PathHandler(state, keywordId, row, tokens, count, context);
}

} // namespace vrdn::sysparm
