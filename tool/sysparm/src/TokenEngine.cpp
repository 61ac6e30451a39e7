/*
 * Runs one source line through the keyword table. ProcessToken looks up the first token, checks
 * the row's condition if the row is conditional, checks the value count unless the row takes any
 * count, and then dispatches on format. Comments are accepted, handler rows go through
 * PrepareTokens to their handler, control rows end the source or report an error, and every other
 * format is written by ProcessDirectRow. Each good line increments that row's read count in
 * CompilerState. A failure is printed and reported only when verbosity is above zero.
 */
#include "TokenEngine.h"

#include <cstdio>

#include "DirectRowProcessor.h"
#include "HandlerDispatch.h"
#include "KeywordIndex.h"
#include "ParmCondition.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {

namespace {
// Ids of the control keywords: 2 ends the source and 3 is an error keyword. Any other control id
// counts as unknown.
constexpr int kEndId = 2;
constexpr int kErrorId = 3;

int ProcessByFormat(CompilerState &state, int id, uint16_t rowIndex, char **tokens, int count,
                    int *position) {
    const KeywordEntry &row = SysparmKeywordTable[rowIndex];
    switch (row.format) {
    case FORMAT_COMMENT:
        return TOKENSTATUS_GOOD;
    case FORMAT_HANDLER:
        // Handlers see only the values, with the keyword token dropped and the count reduced by
        // one.
        return PrepareTokens(state, id, rowIndex, tokens + 1, count - 1, position);
    case FORMAT_CONTROL:
        return id == kEndId     ? TOKENSTATUS_EOF
               : id == kErrorId ? TOKENSTATUS_ERROR_KEYWORD
                                : TOKENSTATUS_UNKNOWN_SYS_KEYWORD;
    default:
        // Direct rows receive the tokens after the keyword but no count.
        return ProcessDirectRow(state, rowIndex, tokens + 1, position);
    }
}
} // namespace

int ProcessToken(CompilerState &state, char **tokens, int count, int *position) {
    *position = 0;
    uint16_t rowIndex = 0;
    // An empty line skips the lookup and is treated like an unknown keyword (id 0).
    const int id = count > 0 ? LookupKeyword(tokens[0], &rowIndex) : 0;
    if (id == 0) {
        *position = 1;
        return TOKENSTATUS_BAD_KEYWORD;
    }
    const KeywordEntry &row = SysparmKeywordTable[rowIndex];
    if (row.usage == USAGE_CONDITIONAL) {
        const int condition = CheckParmCondition(state, rowIndex);
        if (condition != TOKENSTATUS_GOOD) {
            return condition;
        }
    }
    int status = TOKENSTATUS_GOOD;
    // count includes the keyword, so a row of four values needs five tokens. Four tokens fail,
    // with position 4.
    if (!row.TakesAnyCount() && count != row.paramCount + 1) {
        *position = row.paramCount;
        status = TOKENSTATUS_WRONG_NUM_OF_PARMS;
    } else {
        status = ProcessByFormat(state, id, rowIndex, tokens, count, position);
    }
    if (status == TOKENSTATUS_GOOD) {
        // Only successful lines count as reads of the row.
        ++state.readCounts[rowIndex];
    } else if (state.verbosity > 0) {
        // The same message goes to stdout and into the report.
        std::printf("ProcessToken on %s failed with %s", tokens[0], TokenStatusName(status));
        state.ReportPrintf("ProcessToken on %s failed with %s", tokens[0], TokenStatusName(status));
    }
    return status;
}

int PrepareTokens(CompilerState &state, int keywordId, uint16_t rowIndex, char **values, int count,
                  void *context) {
    // The row bound guards the table index, and the id bound guards kMaxKeywordId.
    if (rowIndex >= kKeywordRows || keywordId >= kMaxKeywordId) {
        char head[160];
        std::snprintf(head, sizeof head,
                      "ERROR in PrepareTokens(): key_index(%d) > %d || keyword(%d) > %d.\n", rowIndex,
                      static_cast<int>(kKeywordRows), keywordId, kMaxKeywordId);
        char debug[400] = "";
        // The row details are only added when the row index is inside the table.
        if (rowIndex < kKeywordRows) {
            const KeywordEntry &row = SysparmKeywordTable[rowIndex];
            // The place is the image offset, or the handler id of a handler row.
            const unsigned place =
                row.format == FORMAT_HANDLER ? static_cast<unsigned>(row.target.handler) : row.target.offset;
            std::snprintf(debug, sizeof debug,
                          "{KS:%s, KW:%d, U:%d, M:%d, RC:%d, PC:%d, LO:%d, UP:%d, F:%d, P:0x%08x}\n",
                          row.name, row.keywordId, row.usage, row.multiple, state.readCounts[rowIndex],
                          static_cast<int>(static_cast<int8_t>(row.paramCount)), row.lowerBound,
                          row.upperBound, row.format, place);
        }
        state.ReportPrintf("%s%s", head, debug);
        return TOKENSTATUS_ERROR_KEYWORD;
    }
    const KeywordHandler handler = HandlerFor(SysparmKeywordTable[rowIndex].target.handler);
    // A handler id that maps to no function gives TOKENSTATUS_OUT_OF_RANGE_PARM.
    if (handler == nullptr) {
        return TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    return handler(state, keywordId, rowIndex, values, count, context);
}

} // namespace vrdn::sysparm
