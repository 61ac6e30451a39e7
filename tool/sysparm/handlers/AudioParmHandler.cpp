/*
 * Routes every audio keyword row to the line parser, the printer or the answer builder by
 * state.operation, and keeps the per-mode repeat marks the parser checks. A row counts as known
 * only with an id in 621..1175 and an AudioField found for the row. The meaning of context depends
 * on the operation: the error position for parse and set, and the output file for print.
 */
#include "AudioParmHandler.h"

#include <cstdio>

#include "AudioAnswer.h"
#include "AudioFieldTable.h"
#include "AudioLineParser.h"
#include "AudioPrinter.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"
#include "sorvind_sysparm.h"

namespace vrdn::sysparm {

namespace {
constexpr int kFirstAudioId = 621;
constexpr int kLastAudioId = 1175;
constexpr int kGroupsPerMode = 7;
} // namespace

// A mode outside the mark array is ignored and leaves no mark. The mark is set even when warnings
// are suppressed, so repeats are still tracked.
void WarnRepeatedAudioMode(std::span<uint8_t> marks, int mode, uint16_t row) {
    const auto at = static_cast<std::size_t>(mode);
    if (at >= marks.size()) {
        return;
    }
    if (marks[at] != 0 && Sorvind_suppress_warnings == 0) {
        std::printf("WARNING: Parameter %s (audio mode %d) appeared multiple times.\n",
                    SysparmKeywordTable[row].name, mode);
    }
    marks[at] = 1;
}

void WarnRepeatedAudioGroup(std::span<uint8_t> marks, int mode, int group, uint16_t row) {
    // For example, mode 2 group 3 uses mark 17.
    const auto at = static_cast<std::size_t>(mode * kGroupsPerMode + group);
    if (at >= marks.size()) {
        return;
    }
    if (marks[at] != 0 && Sorvind_suppress_warnings == 0) {
        std::printf("WARNING: Parameter %s (audio mode %d, group %d) appeared multiple times.\n",
                    SysparmKeywordTable[row].name, mode, group);
    }
    marks[at] = 1;
}

int Process_AUDIO_PARM(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context) {
    const AudioField *field = AudioFieldOfRow(row);
    // An unknown row reports a message but still returns good on parse and set, while print and
    // get return BAD_KEYWORD.
    const bool known = keywordId >= kFirstAudioId && keywordId <= kLastAudioId && field != nullptr;
    switch (state.operation) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        if (!known) {
            std::printf("Invalid audio keyword %d\n", keywordId);
            return TOKENSTATUS_GOOD;
        }
        return ParseAudioLine(state, *field, row, tokens, count, static_cast<int *>(context));
    case PARMOP_PRINT:
        if (!known) {
            std::fputs("Invalid audio keyword\n", stdout);
            return TOKENSTATUS_BAD_KEYWORD;
        }
        PrintAudioRow(state, *field, row, static_cast<std::FILE *>(context));
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        return known ? AnswerAudioRow(state, *field) : TOKENSTATUS_BAD_KEYWORD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
