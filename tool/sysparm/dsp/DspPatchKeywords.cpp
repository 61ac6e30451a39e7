/*
 * Handles one tokenised patch line: finds its keyword in a 12-row table, checks the value count
 * and dispatches it. COMMENT lines pass, END and ERROR end processing, and handler rows check
 * their values and store them in the DspPatchHalf. Handlers get only the values after the keyword.
 * Through *position they name the token at fault, counted from 1 with the keyword as token 1.
 */
#include "DspPatchKeywords.h"

#include <cstring>

#include "KeywordEntry.h"
#include "NamedValue.h"
#include "ParseStatus.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

namespace {
using PatchHandler = int (*)(DspPatchHalf &half, int id, char **values, int count, int *position);

// One row per keyword; count is the number of values after the keyword, and id tells shared
// handlers which field to use.
struct PatchKeyword {
    const char *name;
    int id;
    int count; // 99 or negative: any number of values
    int format;
    PatchHandler handler;
};

// INITONLY is the only mode accepted.
constexpr NamedValue kModes[] = {{"INITONLY", 0}};

// Mode, address and data of a WRITE or PRAM_WRITE line.
int ReadCommand(char **values, int *position, uint16_t *address, uint16_t *data) {
    uint16_t mode = 0;
    *position = 2;
    // The mode is only checked, never stored. Position is set before each step, so a failure names
    // mode 2, address 3 or data 4; "WRITE INITONLY 0x10000 2" fails at token 3.
    int status = LookupNamedValue(&mode, values[0], kModes);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    *position = 3;
    status = ParseU16InRange(address, values[1], 0, 0xFFFF);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    *position = 4;
    return ParseU16InRange(data, values[2], 0, 0xFFFF);
}

int Write(DspPatchHalf &half, int id, char **values, int, int *position) {
    uint16_t address = 0;
    uint16_t data = 0;
    const int status = ReadCommand(values, position, &address, &data);
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    // Id 11 is WRITE; the other id that reaches here is PRAM_WRITE.
    const bool stored = id == 11 ? half.AddWrite(address, data) : half.AddPramWrite(address, data);
    if (!stored) {
        *position = 2;
        // A full list is blamed on token 2, so a seventeenth WRITE reports "Token 2 -- Too many
        // commands."
        return TOKENSTATUS_TOO_MANY_CMDS;
    }
    return TOKENSTATUS_GOOD;
}

// PATCH_DESC and PATCH_COMMAND: a first value in range, nothing stored.
int Checked(DspPatchHalf &, int id, char **values, int count, int *position) {
    *position = 2;
    // These rows take any count, so a bare keyword gets here. Position 2 becomes "minimum = 2" in
    // the parser's message.
    if (count < 1) {
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    uint16_t value = 0;
    // PATCH_DESC (id 8) accepts 0 to 23 and PATCH_COMMAND 0 to 12. Only the first value is checked
    // and extra values are ignored.
    return ParseU16InRange(&value, values[0], 0, id == 8 ? 23 : 12);
}

int Text(DspPatchHalf &half, int id, char **values, int, int *position) {
    *position = 2;
    // Id 4 is PATCH_CHGLST, 6 is PATCH_REV and the rest (7) is PATCH_DATE. A text of 16 characters
    // or more is reported as out of range.
    const uint32_t field = id == 4   ? DspPatchHalf::kChangeListField
                           : id == 6 ? DspPatchHalf::kRevField
                                     : DspPatchHalf::kDateField;
    return half.PutText(field, values[0]) ? TOKENSTATUS_GOOD : TOKENSTATUS_OUT_OF_RANGE_PARM;
}

int Enabled(DspPatchHalf &half, int, char **values, int, int *position) {
    *position = 2;
    uint16_t value = 0;
    const int status = ParseU16InRange(&value, values[0], 0, 0xFFFF);
    // Only an unrecognized value skips the store. The status is returned either way, so an
    // out-of-range value still stops the parse.
    if (status != TOKENSTATUS_UNRECOGNIZED_PARM) {
        half.PutEnabled(value); // 0 when out of range
    }
    return status;
}

int DspChangeList(DspPatchHalf &half, int, char **values, int, int *position) {
    *position = 2;
    uint32_t value = 0;
    const int status = ParseU32InRange(&value, values[0], 0, -1);
    // The change list is stored only when the whole value parses in range.
    if (status == TOKENSTATUS_GOOD) {
        half.PutDspChangeList(value);
    }
    return status;
}

// A count of 3 means the line must have exactly four tokens. END and ERROR take any count, so
// trailing tokens on them are ignored.
constexpr PatchKeyword kPatchKeywords[] = {
    {"END", 1, 99, FORMAT_CONTROL, nullptr},           {"ERROR", 2, 99, FORMAT_CONTROL, nullptr},
    {"COMMENT", 3, 99, FORMAT_COMMENT, nullptr},       {"WRITE", 11, 3, FORMAT_HANDLER, Write},
    {"PRAM_WRITE", 12, 3, FORMAT_HANDLER, Write},      {"PATCH_DESC", 8, 99, FORMAT_HANDLER, Checked},
    {"PATCH_COMMAND", 9, 99, FORMAT_HANDLER, Checked}, {"PATCH_CHGLST", 4, 1, FORMAT_HANDLER, Text},
    {"PATCH_ENABLED", 10, 1, FORMAT_HANDLER, Enabled}, {"DSP_CHGLST", 5, 1, FORMAT_HANDLER, DspChangeList},
    {"PATCH_REV", 6, 1, FORMAT_HANDLER, Text},         {"PATCH_DATE", 7, 1, FORMAT_HANDLER, Text},
};
static_assert(std::size(kPatchKeywords) == 12);

constexpr bool TakesAnyCount(int count) { return count == 99 || count < 0; }
} // namespace

int ProcessPatchTokens(DspPatchHalf &half, char **tokens, int count, int *position) {
    *position = 0;
    const PatchKeyword *row = nullptr;
    for (const PatchKeyword &keyword : kPatchKeywords) {
        if (count > 0 && std::strcmp(keyword.name, tokens[0]) == 0) {
            row = &keyword;
            break;
        }
    }
    if (row == nullptr) {
        *position = 1;
        return TOKENSTATUS_BAD_KEYWORD;
    }
    // The expected value count goes into position and is printed both as the token number and in
    // "is not %d": "WRITE INITONLY 1" gives "Token 3 ... is not 3".
    if (!TakesAnyCount(row->count) && count != row->count + 1) {
        *position = row->count;
        return TOKENSTATUS_WRONG_NUM_OF_PARMS;
    }
    switch (row->format) {
    case FORMAT_COMMENT:
        return TOKENSTATUS_GOOD;
    case FORMAT_CONTROL:
        // END gives TOKENSTATUS_EOF so the caller stops reading. ERROR fails with position still
        // 0.
        return row->id == 1 ? TOKENSTATUS_EOF : TOKENSTATUS_ERROR_KEYWORD;
    default:
        // The handler sees values from index 0, because the keyword is skipped.
        return row->handler(half, row->id, tokens + 1, count - 1, position);
    }
}

} // namespace vrdn::sysparm
