/*
 * Writes error and warning lines to the compiler state's report. ReportReadStatus and
 * ReportTokenStatus prefix each message with the file, the line and, for token errors, the
 * position. The end-of-read checks walk every keyword table row and compare its usage and multiple
 * fields with how often state.readCounts says it was read.
 */
#include "ParseReports.h"

#include <cstdio>

#include "KeywordEntry.h"
#include "ParmCondition.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {

namespace {
// Only printed in the too-deep message; nothing here limits nesting with it.
constexpr int kMaxIncludeDepth = 8;

// The text behind the head of a status without a value of its own.
const char *TokenStatusTail(int status) {
    // A status not listed returns nullptr, which the caller turns into an "Undefined Error" line.
    switch (status) {
    case TOKENSTATUS_BAD_KEYWORD:
        return " Bad Keyword.\n";
    case TOKENSTATUS_OUT_OF_RANGE_PARM:
        return " Out-of-range parameter.\n";
    case TOKENSTATUS_UNRECOGNIZED_PARM:
        return " Unrecognized parameter.\n";
    case TOKENSTATUS_TOO_MANY_CMDS:
        return " Too many commands.\n";
    case TOKENSTATUS_ERROR_KEYWORD:
        return " Error keyword detected.\n";
    case TOKENSTATUS_UNKNOWN_SYS_KEYWORD:
        return " Unknown system keyword detected.\n";
    case TOKENSTATUS_CONFLICTING_PARM:
        return " Parameter conflicts with a previous parameter.\n";
    case TOKENSTATUS_INCONSISTENT_RF_PARAMETER:
        return " Parameter conflicts with RFIC parameter setting.\n";
    case TOKENSTATUS_INCONSISTENT_MSTYPE_PARAMETER:
        return " Parameter conflicts with MSTYPE parameter setting.\n";
    default:
        return nullptr;
    }
}
} // namespace

void ReportReadStatus(CompilerState &state, int status, const char *fileName, uint32_t line) {
    char head[1100];
    // The line is printed as its low 16 bits, and snprintf cuts a file name too long for head.
    std::snprintf(head, sizeof head, "ERROR: %s, line %d --", fileName,
                  static_cast<int>(static_cast<uint16_t>(line)));
    switch (status) {
    case READSTATUS_TOO_MANY_TOKENS:
        state.ReportPrintf("%s Too many tokens on line.\n", head);
        break;
    case READSTATUS_INCLUDE_SYNTAX:
        state.ReportPrintf("%s #include syntax error or file not found\n", head);
        state.ReportPrintf("%s Did you remember to define the WSDIR env variable?\n", head);
        break;
    case READSTATUS_INCLUDE_TOODEEP:
        state.ReportPrintf("%s #include files nested too deep\n", head);
        state.ReportPrintf("%s Max depth is %d\n", head, kMaxIncludeDepth);
        break;
    default:
        state.ReportPrintf("%s Undefined Error #%d.\n", head, status);
        break;
    }
}

void ReportTokenStatus(CompilerState &state, int status, const char *fileName, uint32_t line, int position) {
    char head[1100];
    // Only the low 8 bits are shown. For the three count statuses below, the position value the
    // caller passes is printed as the count.
    const int shownPosition = static_cast<uint8_t>(position);
    std::snprintf(head, sizeof head, "ERROR: %s, line %d, Token %d --", fileName,
                  static_cast<int>(static_cast<uint16_t>(line)), shownPosition);
    switch (status) {
    case TOKENSTATUS_WRONG_NUM_OF_PARMS:
        state.ReportPrintf("%s Number of parameters for keyword is not %d.\n", head, shownPosition);
        return;
    case TOKENSTATUS_TOO_MANY_PARMS:
        state.ReportPrintf("%s Too many parmeters, maximum = %d.\n", head, shownPosition);
        return;
    case TOKENSTATUS_TOO_FEW_PARMS:
        state.ReportPrintf("%s Too few parameters, minimum = %d.\n", head, shownPosition);
        return;
    default:
        break;
    }
    if (const char *tail = TokenStatusTail(status); tail != nullptr) {
        state.ReportPrintf("%s%s", head, tail);
    } else {
        state.ReportPrintf("%s Undefined Error #%d.\n", head, status);
    }
}

// Keeps going after the first missing row so that every missing row is reported. A conditional row
// counts as missing only while its condition is known and holds.
bool CheckRequiredParms(CompilerState &state) {
    bool any = false;
    for (std::size_t i = 0; i < kKeywordRows; ++i) {
        const KeywordEntry &row = SysparmKeywordTable[i];
        if (state.readCounts[i] != 0) {
            continue;
        }
        if (row.usage == USAGE_REQUIRED ||
            (row.usage == USAGE_CONDITIONAL && IsConditionalParmRequired(state, static_cast<uint16_t>(i)))) {
            state.ReportPrintf("ERROR: Parameter %s is missing from parameter file.", row.name);
            any = true;
        }
    }
    return any;
}

void CheckParmWarnings(CompilerState &state) {
    for (std::size_t i = 0; i < kKeywordRows; ++i) {
        const KeywordEntry &row = SysparmKeywordTable[i];
        const uint16_t reads = state.readCounts[i];
        // One row can produce several warnings. A row with multiple 0 is warned about once it has
        // been read twice.
        if (reads != 0 && row.usage == USAGE_OBSOLETE) {
            state.ReportPrintf("WARNING: Parameter %s is obsolete and has no affect.", row.name);
        }
        if (reads > 1 && row.multiple == 0) {
            state.ReportPrintf("WARNING: Parameter %s appeared multiple times.\n", row.name);
        }
        // USAGE_WARN rows only warn when absent, while CheckRequiredParms fails on absent required
        // rows.
        if (reads == 0 && row.usage == USAGE_WARN) {
            state.ReportPrintf("WARNING: Parameter %s is missing from the parameter file.", row.name);
        }
    }
}

} // namespace vrdn::sysparm
