/*
 * Drives the per-line loop: each pass reads one line into tokens and hands any non-empty line to
 * the token engine. When verbose or no-fail is on, a problem prints a problem line and may become
 * the first recorded read or token problem. Without no-fail the loop stops at the first problem or
 * at the end; with it, only an end status from either side stops it. The final status prefers
 * those recorded first problems over the last statuses.
 */
#include "LineProcessor.h"

#include <string>

#include "KeywordIndex.h"
#include "ParmLineReader.h"
#include "ParseReports.h"
#include "ParseStatus.h"
#include "TokenEngine.h"

namespace vrdn::sysparm {

namespace {
// Neither good nor the end: READSTATUS and TOKENSTATUS share both values.
bool IsProblem(int status) {
    static_assert(static_cast<int>(READSTATUS_GOOD) == static_cast<int>(TOKENSTATUS_GOOD) &&
                  static_cast<int>(READSTATUS_EOF) == static_cast<int>(TOKENSTATUS_EOF));
    return status != READSTATUS_GOOD && status != READSTATUS_EOF;
}

void Record(ProblemRecord &record, int status, uint32_t line, char *keyword) {
    if (record.status != 0 || !IsProblem(status)) { // 0: nothing recorded yet
        return;
    }
    uint16_t row = 0;
    // The row comes from the line's first token; an unknown keyword leaves row 0.
    if (keyword != nullptr) {
        LookupKeyword(keyword, &row);
    }
    record = ProblemRecord{status, line, row};
}
} // namespace

int ProcessLines(CompilerState &state, const char *path) {
    TokenList tokens{};
    std::string line(kLineBytes, '\0');
    std::string text;
    int readStatus = READSTATUS_GOOD;
    int tokenStatus = TOKENSTATUS_GOOD;
    int position = 0;
    for (;;) {
        tokens.fill(nullptr);
        // The current include level's counter is advanced before reading, so it counts from 1 and
        // names the line just read.
        ++state.levels[state.depth].line;
        int count = 0;
        readStatus = ReadParmLine(state, tokens, &count, line.data(), &text, path);
        // A line without tokens has nothing wrong with it.
        tokenStatus = count > 0 ? ProcessToken(state, tokens.data(), count, &position) : TOKENSTATUS_GOOD;
        if ((state.verbosity != 0 || state.noFail != 0) &&
            (IsProblem(readStatus) || IsProblem(tokenStatus))) {
            const uint32_t at = state.levels[state.depth].line;
            state.ReportPrintf("Problem (%s/%s) in file(%s) at line(%d)/token(%d)\n%d:%s\n",
                               ReadStatusName(readStatus), TokenStatusName(tokenStatus), path,
                               static_cast<int>(at), position, count, text.c_str());
            Record(state.firstReadProblem, readStatus, at, tokens[0]);
            Record(state.firstTokenProblem, tokenStatus, at, tokens[0]);
        }
        const bool good = readStatus == READSTATUS_GOOD && tokenStatus == TOKENSTATUS_GOOD;
        // With noFail, any status other than an end lets the loop continue; an EOF from the reader
        // or from the engine still ends it.
        const bool noFailGoesOn =
            state.noFail != 0 && readStatus != READSTATUS_EOF && tokenStatus != TOKENSTATUS_EOF;
        if (!good && !noFailGoesOn) {
            break;
        }
    }
    if (state.firstReadProblem.status != READSTATUS_GOOD) {
        readStatus = state.firstReadProblem.status;
    }
    if (state.firstTokenProblem.status != TOKENSTATUS_GOOD) {
        tokenStatus = state.firstTokenProblem.status;
    }
    // An end reported by the token engine counts as a normal end of input, so it becomes a read
    // EOF with a good token status.
    if (tokenStatus == TOKENSTATUS_EOF) {
        readStatus = READSTATUS_EOF;
        tokenStatus = TOKENSTATUS_GOOD;
    }
    const IncludeLevel &level = state.levels[state.depth];
    if (tokenStatus != TOKENSTATUS_GOOD) {
        ReportTokenStatus(state, tokenStatus, level.name.c_str(), level.line, position);
        return 1;
    }
    if (readStatus != READSTATUS_EOF) {
        ReportReadStatus(state, readStatus, level.name.c_str(), level.line);
        return 1;
    }
    return 0;
}

} // namespace vrdn::sysparm
