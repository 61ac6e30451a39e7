/*
 * A single parser instance drives a patch compile. It refuses an output that is either patch,
 * reads the first patch into the first half of a zeroed 49440-byte image, seals it, creates the
 * output, then fills and seals the second half if there is one before writing the whole image in
 * one go. DspLineReader supplies token lines, ProcessPatchTokens stores them, and every message
 * goes to report_, which Report hands out. line_ counts every Read, including those that only
 * leave an include, and is reset only by Parse.
 */
#include "DspPatchParser.h"

#include <cstdio>
#include <initializer_list>
#include <span>

#include "DspPatchKeywords.h"
#include "ParmLineReader.h"
#include "ParseStatus.h"
#include "sorvind_result.h"
#include "vrdn/platform/file.h"

namespace vrdn::sysparm {

namespace {
// Used only in the message text; the reader enforces the depth itself.
constexpr int kMaxIncludeDepth = 8;

// Texts of the token statuses without a value of their own (2 to 11).
constexpr const char *kTokenTexts[] = {
    nullptr,
    nullptr,
    "Bad Keyword.\n",
    nullptr,
    nullptr,
    nullptr,
    "Out-of-range parameter.\n",
    "Unrecognized parameter.\n",
    "Too many commands.\n",
    "Error keyword detected.\n",
    "Unknown system keyword detected.\n",
    "Parameter conflicts with a previous parameter.\n",
};
} // namespace

// A function-local static, built on first use and reused by every later parse.
DspPatchParser &DspPatchParser::Instance() {
    static DspPatchParser parser;
    return parser;
}

// A folder or a FIFO also fails here (the tests expect 201 without blocking). The patch path
// becomes the base for its includes.
bool DspPatchParser::OpenPatch(const char *path) {
    FileHandle file = OpenRegularFile(path, false);
    if (!file) {
        report_.Add("ERROR: cannot open patch file %s", path);
        return false;
    }
    reader_.Start(std::move(file), path);
    return true;
}

// Add ends each call with a line feed, so the header and the text stand on separate lines. For the
// three count errors, position holds the count to print.
void DspPatchParser::ReportTokenStatus(int status, int position) {
    report_.Add("ERROR: Line %d, Token %d -- ", static_cast<int>(line_), position);
    switch (status) {
    case TOKENSTATUS_WRONG_NUM_OF_PARMS:
        report_.Add("Number of parameters for keyword is not %d.\n", position);
        return;
    case TOKENSTATUS_TOO_MANY_PARMS:
        report_.Add("Too many parmeters, maximum = %d.\n", position);
        return;
    case TOKENSTATUS_TOO_FEW_PARMS:
        report_.Add("Too few parameters, minimum = %d.\n", position);
        return;
    default:
        break;
    }
    // The range check keeps any unknown status from indexing past the table.
    if (status >= 0 && static_cast<std::size_t>(status) < std::size(kTokenTexts) &&
        kTokenTexts[status] != nullptr) {
        report_.Add("%s", kTokenTexts[status]);
    } else {
        report_.Add("Undefined Error #%d.\n", status);
    }
}

void DspPatchParser::ReportReadStatus(int status) {
    report_.Add("ERROR: Line %d -- ", static_cast<int>(line_));
    switch (status) {
    case READSTATUS_TOO_MANY_TOKENS:
        report_.Add("%s", "Too many tokens on line.\n");
        break;
    case READSTATUS_INCLUDE_SYNTAX:
        report_.Add("%s", "#include syntax error or file not found\n");
        report_.Add("%s", "Did you remember to define the WSDIR env variable?\n");
        break;
    case READSTATUS_INCLUDE_TOODEEP:
        report_.Add("%s", "#include files nested too deep\n");
        report_.Add("Max depth is %d\n", kMaxIncludeDepth);
        break;
    default:
        report_.Add("Undefined Error #%d.\n", status);
        break;
    }
}

// Stops at the first read or token status that is not GOOD. Reads with no tokens (empty lines,
// comment lines, leaving an include) are counted as lines but not processed. Returns 1 after
// reporting the failure, 0 at a clean end.
int DspPatchParser::ProcessPatchLines(DspPatchHalf &half) {
    int readStatus = READSTATUS_GOOD;
    int tokenStatus = TOKENSTATUS_GOOD;
    int position = 0;
    DspTokens tokens{};
    while (readStatus == READSTATUS_GOOD && tokenStatus == TOKENSTATUS_GOOD) {
        ++line_;
        int count = 0;
        readStatus = reader_.Read(tokens, &count);
        if (count > 0) {
            tokenStatus = ProcessPatchTokens(half, tokens.data(), count, &position);
        }
    }
    // END is treated as end of file, so nothing after it is read.
    if (tokenStatus == TOKENSTATUS_EOF) {
        readStatus = READSTATUS_EOF;
        tokenStatus = TOKENSTATUS_GOOD;
    }
    // A token failure is reported before any read status.
    if (tokenStatus != TOKENSTATUS_GOOD) {
        ReportTokenStatus(tokenStatus, position);
        return 1;
    }
    if (readStatus != READSTATUS_EOF) {
        ReportReadStatus(readStatus);
        return 1;
    }
    return 0;
}

int DspPatchParser::WriteImage(FileHandle &file, const char *output) {
    if (std::fwrite(image_.data(), 1, image_.size(), file.get()) != image_.size() ||
        std::fflush(file.get()) != 0) {
        report_.Add("ERROR: cannot write patch image %s", output);
        return TOOL_RESULT_FILE_WRITE_ERROR;
    }
    return TOOL_RESULT_OK;
}

// Order matters: the output is checked against both patches, then the first patch is compiled,
// then the output is created, then the second patch is compiled. A failing first patch therefore
// leaves no file, and a failing second patch leaves an empty one.
int DspPatchParser::Parse(const char *first, const char *second, const char *output) {
    report_.Clear();
    reader_.CloseAll();
    line_ = 0;
    // The output is created before the second patch is read: never over a patch.
    for (const char *patch : {first, second}) {
        if (patch != nullptr && vrdn::platform::SameFile(output, patch)) {
            report_.Add("ERROR: output file %s is the patch file %s", output, patch);
            return TOOL_RESULT_FILE_CREATE_ERROR;
        }
    }
    if (!OpenPatch(first)) {
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    // Zeroing clears the previous parse and leaves unused fields zero, including the whole second
    // half when there is only one patch.
    image_.fill(0);
    const std::span<uint8_t> bytes(image_);
    DspPatchHalf firstHalf(bytes.first(kDspHalfBytes));
    if (ProcessPatchLines(firstHalf) != 0) {
        reader_.CloseAll();
        return TOOL_RESULT_ERROR;
    }
    report_.Add("First Patch checksum = %0X\n", firstHalf.Seal());
    // "wb" truncates at once, which is why it comes only after both patch files are known to be
    // other files.
    FileHandle file(std::fopen(output, "wb"));
    if (!file) {
        reader_.CloseAll();
        report_.Add("ERROR: cannot create output file %s", output);
        return TOOL_RESULT_FILE_CREATE_ERROR;
    }
    int result = TOOL_RESULT_OK;
    if (second == nullptr) {
        result = WriteImage(file, output);
    } else if (!OpenPatch(second)) {
        result = TOOL_RESULT_FILE_OPEN_ERROR;
    } else {
        // The second half has its own counts in its own bytes, so its lists start at entry zero.
        DspPatchHalf secondHalf(bytes.subspan(kDspHalfBytes));
        if (ProcessPatchLines(secondHalf) != 0) {
            result = TOOL_RESULT_ERROR;
        } else {
            report_.Add("Second Patch checksum = %0X\n", secondHalf.Seal());
            result = WriteImage(file, output);
        }
    }
    reader_.CloseAll();
    // A file system may report a failed write only when the file is closed.
    if (std::fclose(file.release()) != 0 && result == TOOL_RESULT_OK) {
        report_.Add("ERROR: cannot write patch image %s", output);
        result = TOOL_RESULT_FILE_WRITE_ERROR;
    }
    return result;
}

} // namespace vrdn::sysparm
