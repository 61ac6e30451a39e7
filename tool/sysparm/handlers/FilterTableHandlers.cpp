/*
 * Reads, prints and answers biquad coefficient groups and single per-mode words, all kept in
 * per-mode audio records of the independent image. Each audio mode owns a 1436-byte record
 * starting at 44592, and each keyword names a byte offset inside it, resolved through RecordByte.
 * Process_BIQUAD_FILTER takes mode, group and five coefficients per line, while Process_MODE_WORDS
 * takes one word per mode on a single line. Both pick their row by keyword name and do nothing for
 * names not listed.
 */
#include "FilterTableHandlers.h"

#include <array>
#include <cstdio>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
constexpr uint32_t kAudioRecords = 44592;
constexpr uint32_t kAudioRecordBytes = 1436;
constexpr int kGroups = 2;
constexpr int kCoefficients = 5;

// Example: mode 2, byte 1050 gives 44592 + 1436 × 2 + 1050 = 48514.
uint32_t RecordByte(uint16_t mode, uint32_t byte) { return kAudioRecords + kAudioRecordBytes * mode + byte; }

struct FilterRow {
    const char *name;
    uint32_t firstGroup; // record byte of group 1; group 2 follows 10 bytes later
    bool sidetone;
};
// Each group is five words (10 bytes). PCM_DL_FILTER uses bytes 1030..1049, followed by its gain
// words at 1050 and 1052. PCM_UL_FILTER uses 1054..1073 before 1074 and 1076, and SIDETONE_FILTER
// uses 994..1013.
constexpr FilterRow kFilters[] = {
    {"PCM_DL_FILTER", 1030, false}, {"PCM_UL_FILTER", 1054, false}, {"SIDETONE_FILTER", 994, true}};

// Coefficient k (0-based, line order) lives in word 4 - k of its group.
uint32_t CoefficientAt(const FilterRow &filter, uint16_t mode, uint16_t group, int k) {
    // Example: PCM_DL_FILTER, mode 0, group 2, k 0 is at 44592 + 1030 + 10 + 8 = 45640, and k 4 is
    // at 45632.
    return RecordByte(mode, filter.firstGroup + 10u * (group - 1u) +
                                2u * static_cast<uint32_t>(kCoefficients - 1 - k));
}

struct ModeWordRow {
    const char *name;
    uint32_t byte;
};
constexpr ModeWordRow kModeWords[] = {{"PCM_DL_BIQUAD_GAIN", 1050},
                                      {"PCM_DL_BIQUAD_OUTPUT_GAIN", 1052},
                                      {"PCM_UL_BIQUAD_GAIN", 1074},
                                      {"PCM_UL_BIQUAD_OUTPUT_GAIN", 1076},
                                      {"PCM_FILTER_ENABLE", 1028}};

// SET requires mode, group and all five coefficients up front. Coefficients are stored one by one
// as they pass, so when a later token fails, the earlier ones of the group are already written.
int ParseFilter(HandlerCall &call, const FilterRow &filter) {
    if (call.Op() == PARMOP_SET) {
        if (const int status = call.RequireCount(2 + kCoefficients); status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    uint16_t mode = 0;
    uint16_t group = 0;
    int status = call.U16(&mode, 0, 0, kAudioModes - 1);
    status = status == TOKENSTATUS_GOOD ? call.U16(&group, 1, 1, kGroups) : status;
    for (int k = 0; k < kCoefficients && status == TOKENSTATUS_GOOD; ++k) {
        uint16_t value = 0;
        status = call.U16(&value, 2 + k, 0, 0xFFFF);
        if (status == TOKENSTATUS_GOOD) {
            call.Independent().PutU16(CoefficientAt(filter, mode, group, k), value);
        }
    }
    return status;
}

// Sidetone prints a coefficient-order heading and lines ending in a tab with unpadded hex. The
// other filters put a tab before each 0x%04x value and add a final blank line. Each mode's two
// groups are followed by a blank line.
void PrintFilter(HandlerCall &call, const FilterRow &filter) {
    const ImageView image = call.Independent();
    if (filter.sidetone) {
        std::fputs("//  mode  group  Coefficient order:\tbx1\tbx2\tbx0\tax1\tax2\n", call.Out());
    }
    for (uint16_t mode = 0; mode < kAudioModes; ++mode) {
        for (uint16_t group = 1; group <= kGroups; ++group) {
            if (filter.sidetone) {
                std::fprintf(call.Out(), "%s\t%d\t%d\t", call.Name(), mode, group);
            } else {
                std::fprintf(call.Out(), "%s\t%d\t%d", call.Name(), mode, group);
            }
            for (int k = 0; k < kCoefficients; ++k) {
                const uint16_t value = image.GetU16(CoefficientAt(filter, mode, group, k)).value_or(0);
                if (filter.sidetone) {
                    std::fprintf(call.Out(), "0x%x\t", value);
                } else {
                    std::fprintf(call.Out(), "\t0x%04x", value);
                }
            }
            std::fputs("\n", call.Out());
        }
        std::fputs("\n", call.Out());
    }
    if (!filter.sidetone) {
        std::fputs("\n", call.Out());
    }
}
} // namespace

int Process_BIQUAD_FILTER(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const FilterRow *filter = RowFor<FilterRow>(kFilters, call.Name());
    if (filter == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET:
        return ParseFilter(call, *filter);
    case PARMOP_PRINT:
        PrintFilter(call, *filter);
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        // Every mode and group, coefficients in line order (last word first).
        const ImageView image = call.Independent();
        AnswerWriter answer = call.Answer(0);
        // The answer totals kAudioModes × 2 groups × 5 coefficients words.
        for (uint16_t mode = 0; mode < kAudioModes; ++mode) {
            for (uint16_t group = 1; group <= kGroups; ++group) {
                for (int k = 0; k < kCoefficients; ++k) {
                    answer.U16(image.GetU16(CoefficientAt(*filter, mode, group, k)).value_or(0));
                }
            }
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

// Token i holds mode i's word. SET requires all kAudioModes tokens, while PARSE stops at the first
// bad token with the earlier modes already stored.
int Process_MODE_WORDS(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const ModeWordRow *words = RowFor<ModeWordRow>(kModeWords, call.Name());
    if (words == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_SET:
        if (const int status = call.RequireCount(kAudioModes); status != TOKENSTATUS_GOOD) {
            return status;
        }
        [[fallthrough]];
    case PARMOP_PARSE:
        for (uint16_t mode = 0; mode < kAudioModes; ++mode) {
            uint16_t value = 0;
            if (const int status = call.U16(&value, mode, 0, 0xFFFF); status != TOKENSTATUS_GOOD) {
                return status;
            }
            image.PutU16(RecordByte(mode, words->byte), value);
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_PRINT:
        // Prints the keyword, then each mode's word in decimal, separated by tabs.
        std::fputs(call.Name(), call.Out());
        for (uint16_t mode = 0; mode < kAudioModes; ++mode) {
            std::fprintf(call.Out(), "\t%d", image.GetU16(RecordByte(mode, words->byte)).value_or(0));
        }
        std::fputs("\n", call.Out());
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        AnswerWriter answer = call.Answer(0);
        for (uint16_t mode = 0; mode < kAudioModes; ++mode) {
            answer.U16(image.GetU16(RecordByte(mode, words->byte)).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
