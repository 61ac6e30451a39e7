/*
 * Turns a binary image back into keyword text. ParseSystemBinary opens the image and the text
 * file, and PrintImage loads the image bytes into the state by print type and writes a section
 * banner. PrepareLines then walks every keyword table row through PrintKeywordValue, which
 * dispatches each row to a keyword handler or to the direct-row printer. The print type saved in
 * the state decides which rows print, and firstTokenProblem keeps the first failing row for the
 * report. Every return after ResetParseState passes through FinishParseCall.
 */
#include "PrintBack.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "DirectRowProcessor.h"
#include "ParseStatus.h"
#include "SysparmCompiler.h"
#include "SysparmKeywordTable.h"
#include "TokenEngine.h"
#include "sorvind_result.h"

namespace vrdn::sysparm {

namespace {
// Banner line written above and below the section title for types 5 and 6.
constexpr char kRule[] = "//******************************************************************************";
// The text file name kept in the state for the failure message is cut to at most 499 characters.
constexpr std::size_t kMaxTextName = 499;

// Keywords printed with the dependent image.
bool InDependentSet(int id) {
    // The ids listed here, plus 384..388, print with the dependent image; every other id prints
    // with the independent one.
    for (const int dependent : {5, 6, 7, 8, 9, 10, 21, 106, 107, 111, 114, 164, 327, 333, 339, 1003}) {
        if (id == dependent) {
            return true;
        }
    }
    return id >= 384 && id <= 388;
}

// Zeroes the target image, then fills it from the file. It returns true only when the file
// supplies the whole image, so a short file leaves zeros in the tail and fails. Loading Area also
// sets areaOutsideImagesWritten.
bool ReadWhole(CompilerState &state, ImageKind kind, std::FILE *image) {
    auto bytes = state.View(kind).Bytes();
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    state.areaOutsideImagesWritten |= kind == ImageKind::Area;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), image);
    state.ReportPrintf("Bytes Read: %d\n", static_cast<int>(got));
    return got == bytes.size();
}

// Types 5 and 6 load one image and write a banner. Types 7 and 8 load the whole area with no
// banner. Any other type loads nothing and writes the error text both to the text file and to the
// report.
int PrintImage(CompilerState &state, int type, std::FILE *image, std::FILE *text, const char *imageFile,
               const char *textFile) {
    switch (type) {
    case 5:
    case 6: {
        if (!ReadWhole(state, type == 5 ? ImageKind::Independent : ImageKind::Dependent, image)) {
            return TOOL_RESULT_FILE_READ_ERROR;
        }
        std::fprintf(text, "\n%s", kRule);
        std::fprintf(text, "\n%s",
                     type == 5 ? "//  Independent System Parameters" : "//  Dependent System Parameters");
        std::fprintf(text, "\n%s\n", kRule);
        return TOOL_RESULT_OK;
    }
    case 7:
    case 8:
        return ReadWhole(state, ImageKind::Area, image) ? TOOL_RESULT_OK : TOOL_RESULT_FILE_READ_ERROR;
    default: {
        // Formatted in full, however long the file names.
        static constexpr char kFormat[] =
            "TOOL_ParseSystemBinary(\n  %d,\n  %s,\n  %s)\nNo appropriate 'loadType' set.\nIMG file not read "
            "into memory.\nBIN --> TXT conversion is NOT possible...return ERROR\n";
        // The prefix is written once, so only the message's first line starts with the comment
        // marker.
        std::fputs("// ", text);
        std::fprintf(text, kFormat, type, imageFile, textFile);
        state.ReportPrintf(kFormat, type, imageFile, textFile);
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    }
}
} // namespace

// Rows of the other image are skipped only for print types 5 and 6; types 7 and 8 print both sets.
// Handler rows go through PrepareTokens with no tokens and the output file, and direct rows go
// through PrintDirectRow. Rows of any other format print nothing but still count as read.
int PrintKeywordValue(CompilerState &state, uint16_t rowIndex, std::FILE *out) {
    const KeywordEntry &row = SysparmKeywordTable.at(rowIndex);
    const bool dependent = InDependentSet(row.keywordId);
    if ((state.printType == 5 && dependent) || (state.printType == 6 && !dependent) ||
        row.usage == USAGE_OBSOLETE) {
        return TOKENSTATUS_GOOD;
    }
    int status = TOKENSTATUS_GOOD;
    if (row.format == FORMAT_HANDLER) {
        // An id at or past kMaxKeywordId is reported as a bad keyword without calling
        // PrepareTokens.
        status = row.keywordId >= kMaxKeywordId
                     ? TOKENSTATUS_BAD_KEYWORD
                     : PrepareTokens(state, row.keywordId, rowIndex, nullptr, 0, out);
    } else if (row.IsDirect()) {
        status = PrintDirectRow(state, rowIndex, out);
    }
    if (status == TOKENSTATUS_GOOD) {
        // Counts, per table row, the rows that printed successfully.
        ++state.readCounts[rowIndex];
    }
    return status;
}

int PrepareLines(CompilerState &state, std::FILE *out) {
    for (uint16_t row = 0; row < kKeywordRows; ++row) {
        const int status = PrintKeywordValue(state, row, out);
        if (status == TOKENSTATUS_GOOD) {
            continue;
        }
        // The first failure is always recorded, so the message names its row.
        if (state.firstTokenProblem.status == 0) {
            state.firstTokenProblem = ProblemRecord{status, 0, row};
        }
        // Without no-fail the walk stops at the first failure. With no-fail it goes on past errors
        // but still stops at EOF.
        if (state.noFail == 0 || status == TOKENSTATUS_EOF) {
            break;
        }
    }
    const int result = state.firstTokenProblem.status;
    // EOF counts as success, so a walk that ends at EOF returns 0. A first status of 6 (out of
    // range) returns 1.
    return result != TOKENSTATUS_GOOD && result != TOKENSTATUS_EOF ? 1 : 0;
}

int ParseSystemBinary(CompilerState &state, int type, const char *imageFile, const char *textFile) {
    state.operation = PARMOP_PRINT;
    state.ResetParseState(imageFile);
    FileHandle image(std::fopen(imageFile, "rb"));
    if (!image) {
        FinishParseCall(state, TOOL_RESULT_FILE_OPEN_ERROR, false);
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    // The text is appended to whatever file its name reaches: never to the image.
    if (RefusedAsSameFile(state, "text file", textFile, "image file", imageFile)) {
        return TOOL_RESULT_FILE_CREATE_ERROR;
    }
    FileHandle text(std::fopen(textFile, "a"));
    if (!text) {
        FinishParseCall(state, TOOL_RESULT_FILE_CREATE_ERROR, false);
        return TOOL_RESULT_FILE_CREATE_ERROR;
    }
    int result = PrintImage(state, type, image.get(), text.get(), imageFile, textFile);
    if (result == TOOL_RESULT_OK) {
        state.printTextName.assign(textFile, std::min(std::strlen(textFile), kMaxTextName));
        state.printType = type;
        if (PrepareLines(state, text.get()) != 0) {
            const ProblemRecord &first = state.firstTokenProblem;
            const KeywordEntry &row = SysparmKeywordTable.at(static_cast<std::size_t>(first.row));
            // The report names the status, the text file, and the failing row's index, keyword id
            // and name.
            state.ReportPrintf("%s in '%s' @ %d\nFor 'key_process[%d] %d:%s\n", TokenStatusName(first.status),
                               state.printTextName.c_str(), static_cast<int>(first.line), first.row,
                               row.keywordId, row.name);
            state.ReportPrintf("PrepareLines() failed with result = %d...\n", 1);
            result = TOOL_RESULT_ERROR;
        }
    }
    // The text is buffered: a full disk shows only when it is closed.
    if (std::fclose(text.release()) != 0 && result == TOOL_RESULT_OK) {
        // Only an OK result is replaced, so an earlier error code wins over a close failure.
        result = TOOL_RESULT_INTERNAL_ERROR;
    }
    // withLists is true here, so a failing print also runs the required-parameter and warning
    // checks unless they are suppressed.
    FinishParseCall(state, result, true);
    return result;
}

} // namespace vrdn::sysparm
