/*
 * Reads and prints three fixed runs of signed 16-bit words in the independent image, one keyword
 * each. Parsing stores the line's tokens in order from the run's first byte and reports a failing
 * token's position through context; during PRINT, context instead carries the output stream. The
 * three runs sit back to back: 4 words from 42944 end at 42952, 5 words end at 42962, and 15 words
 * end at 42992. Every other operation returns good without touching the image.
 */
#include "DcEstimationHandlers.h"

#include <cstdio>

#include "ParseStatus.h"
#include "SysparmKeywordTable.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

namespace {
constexpr uint32_t kThreshSnrOffset = 42944;
constexpr int kThreshSnrValues = 4;
constexpr uint32_t kWghLmmseOffset = 42952;
constexpr int kWghLmmseValues = 5;
constexpr uint32_t kAdapFirOffset = 42962;
constexpr int kAdapFirValues = 15;

// Value i at position i + 2; the first failing value stops the line, its
// word written with 0 (out of range) or the previous token's value.
int ParseSignedWords(CompilerState &state, char **tokens, int count, void *context, uint32_t offset,
                     int values) {
    // During PARSE, context points at the int that receives the failing position, counted as token
    // index + 2. A short line reports the slot just past its last token, so 3 tokens for 4 values
    // report 5. Tokens beyond the needed count are ignored.
    auto *position = static_cast<int *>(context);
    if (count < values) {
        *position = count + 2;
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    ImageView image = state.Independent();
    int16_t value = 0;
    for (int i = 0; i < values; ++i) {
        // The range spans all of int16, so only a token that does not parse can fail here.
        const int status = ParseS16InRange(&value, tokens[i], -32768, 32767);
        image.PutS16(offset + 2u * static_cast<uint32_t>(i), value);
        if (status != TOKENSTATUS_GOOD) {
            *position = i + 2;
            return status;
        }
    }
    return TOKENSTATUS_GOOD;
}

// Word index of a run; a read that yields nothing prints as 0.
int16_t SignedWord(CompilerState &state, uint32_t offset, int index) {
    return state.Independent().GetS16(offset + 2u * static_cast<uint32_t>(index)).value_or(0);
}

// In PRINT, the context argument is the output stream.
std::FILE *Out(void *context) { return static_cast<std::FILE *>(context); }

// The keyword, then each value followed by a blank or a tab.
void PrintValues(CompilerState &state, uint16_t row, void *context, uint32_t offset, int values, bool tabs) {
    std::fprintf(Out(context), "%s\t", SysparmKeywordTable[row].name);
    for (int i = 0; i < values; ++i) {
        std::fprintf(Out(context), tabs ? "%d\t" : "%d ", SignedWord(state, offset, i));
    }
    std::fputs("\n", Out(context));
}
} // namespace

int Process_THRESH_SNR_DC_EST(CompilerState &state, int, uint16_t row, char **tokens, int count,
                              void *context) {
    if (state.operation == PARMOP_PARSE) {
        return ParseSignedWords(state, tokens, count, context, kThreshSnrOffset, kThreshSnrValues);
    }
    if (state.operation == PARMOP_PRINT) {
        // Prints a leading blank line, then the four values separated by tabs.
        std::fprintf(Out(context), "\n%s\t%d\t%d\t%d\t%d\n", SysparmKeywordTable[row].name,
                     SignedWord(state, kThreshSnrOffset, 0), SignedWord(state, kThreshSnrOffset, 1),
                     SignedWord(state, kThreshSnrOffset, 2), SignedWord(state, kThreshSnrOffset, 3));
    }
    return TOKENSTATUS_GOOD;
}

int Process_WGH_LMMSE_DC_EST(CompilerState &state, int, uint16_t row, char **tokens, int count,
                             void *context) {
    if (state.operation == PARMOP_PARSE) {
        return ParseSignedWords(state, tokens, count, context, kWghLmmseOffset, kWghLmmseValues);
    }
    if (state.operation == PARMOP_PRINT) {
        PrintValues(state, row, context, kWghLmmseOffset, kWghLmmseValues, false);
    }
    return TOKENSTATUS_GOOD;
}

int Process_ADAP_FIR_DC_EST(CompilerState &state, int, uint16_t row, char **tokens, int count,
                            void *context) {
    if (state.operation == PARMOP_PARSE) {
        return ParseSignedWords(state, tokens, count, context, kAdapFirOffset, kAdapFirValues);
    }
    if (state.operation == PARMOP_PRINT) {
        PrintValues(state, row, context, kAdapFirOffset, kAdapFirValues, true);
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
