/*
 * Serves host requests to read a parameter, write it, or list its options, by keyword name. Each
 * entry point first sets state.operation and finds the keyword row. For word, long and word-array
 * formats it copies raw bytes between the host buffer and the row's place in its image. For
 * handler rows it runs PrepareTokens and exchanges text with the host through state.parmText.
 * TokenizeParmText splits host text into tokens in place for the set path.
 */
#include "ParmAccess.h"

#include <array>
#include <cstring>
#include <string>

#include "HandlerDispatch.h"
#include "KeywordIndex.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"
#include "TokenEngine.h"
#include "sorvind_result.h"

namespace vrdn::sysparm {

namespace {
constexpr uint32_t kSimBytesOffset = 33707;
constexpr std::array<uint8_t, 30> kSimDefaultBytes = {31, 97, 191, 247, 0, 0, 0, 12, 0, 0, 0, 0, 0, 10, 10};
constexpr std::size_t kMessageCopy = 1500;
constexpr int kByteCountLimit = 255;

// Null when the name is unknown or its row's keywordId is 0.
const KeywordEntry *Find(const char *keyword, uint16_t *row) {
    return LookupKeyword(keyword, row) != 0 ? &SysparmKeywordTable[*row] : nullptr;
}

bool IsWordFormat(int format) { return format == FORMAT_U16 || format == FORMAT_S16; }
bool IsLongFormat(int format) { return format == FORMAT_U32 || format == FORMAT_S32; }
bool IsWordArray(int format) { return format == FORMAT_U16_ARRAY || format == FORMAT_S16_ARRAY; }

// Tokenizes a local copy of the host text and warns above 255 tokens. It then runs the row in set
// mode, with the row's paramCount as context. An out-of-range status from a row with no handler id
// is reported as a missing process function.
int SetFromText(CompilerState &state, const KeywordEntry &row, uint16_t rowIndex, const char *hostText) {
    // The host's buffer is read (at most its 5000 bytes), never written.
    std::string text(hostText, strnlen(hostText, ParmTextBuffer::kSize));
    const std::string copy = text.substr(0, kMessageCopy);
    TokenList tokens{};
    int count = 0;
    if (TokenizeParmText(tokens, &count, text.data()) != READSTATUS_GOOD) {
        state.ReportPrintf("ERROR: More than %d tokens found in input string...", kMaxTokens);
        state.ReportPrintf("       \"%s\"", copy.c_str());
        return TOOL_RESULT_ERROR;
    }
    if (count > kByteCountLimit) {
        // Hosts look for these lines; the whole count is still passed on.
        state.ReportPrintf("WARNING: token_cnt=%d is greater than 0xff for key=\"%s\"...", count, row.name);
        state.ReportText("         token_cnt is currently limited to UInt8 for PARM_COMP processing,");
        state.ReportPrintf("         and the maximum allowable tokens is %d.", kMaxTokens);
    }
    const KeywordEntry &entry = SysparmKeywordTable[rowIndex];
    int context = entry.paramCount;
    const int status = PrepareTokens(state, row.keywordId, rowIndex, tokens.data(), count, &context);
    if (status == TOKENSTATUS_OUT_OF_RANGE_PARM && entry.target.handler == HandlerId::None) {
        state.ReportPrintf("ERROR: The process function for key %d (%s) is NULL...", entry.keywordId,
                           entry.name);
        return TOOL_RESULT_INVALID_IMAGE_ADDRESS;
    }
    return status == TOKENSTATUS_GOOD ? TOOL_RESULT_OK : TOOL_RESULT_ERROR;
}
} // namespace

int TokenizeParmText(TokenList &tokens, int *count, char *text) {
    *count = 0;
    // Only the last newline is cut; a "//" anywhere then ends the text, so no token includes
    // comment text.
    if (char *lineEnd = std::strrchr(text, '\n'); lineEnd != nullptr) {
        *lineEnd = '\0';
    }
    if (char *comment = std::strstr(text, "//"); comment != nullptr) {
        *comment = '\0';
    }
    int n = 0;
    for (char *p = text; *p != '\0';) {
        // Separators are overwritten with NUL, so each token pointer ends at its own terminator
        // inside text.
        while (*p == ' ' || *p == '\t') {
            *p++ = '\0';
        }
        if (*p == '\0') {
            break;
        }
        // One token past kMaxTokens fails the whole line and resets count to 0; with a limit of 3,
        // "a b c d" would return too-many-tokens.
        if (n == kMaxTokens) {
            *count = 0;
            return READSTATUS_TOO_MANY_TOKENS;
        }
        tokens[static_cast<std::size_t>(n++)] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    *count = n;
    return READSTATUS_GOOD;
}

int GetParm(CompilerState &state, const char *keyword, uint8_t *format, uint8_t *count, int32_t *lower,
            int32_t *upper, void *value) {
    state.operation = PARMOP_GET;
    state.parmText.Clear();
    uint16_t rowIndex = 0;
    const KeywordEntry *row = Find(keyword, &rowIndex);
    if (row == nullptr) {
        return TOOL_RESULT_ERROR;
    }
    *format = static_cast<uint8_t>(row->format);
    *lower = row->lowerBound;
    *upper = row->upperBound;
    const ImageView image = state.View(row->target.image);
    auto *bytes = static_cast<uint8_t *>(value);
    // Fixed formats copy raw little-endian bytes: 2 for a word, 4 for a long, 2 × paramCount for a
    // word array (paramCount 8 gives 16). Other direct formats return only their format and
    // bounds.
    if (IsWordFormat(row->format) || IsLongFormat(row->format) || IsWordArray(row->format)) {
        const uint32_t length = IsLongFormat(row->format)  ? 4u
                                : IsWordArray(row->format) ? 2u * row->paramCount
                                                           : 2u;
        const auto source = image.Bytes().subspan(row->target.offset, length);
        std::memcpy(bytes, source.data(), source.size());
        if (IsWordArray(row->format)) {
            *count = row->paramCount;
        }
    } else if (row->format == FORMAT_HANDLER) {
        // For handler rows the host buffer carries text both ways: it is loaded into parmText, the
        // handler runs in get mode with no tokens, and the resulting text is copied back.
        state.parmText.LoadFrom(value);
        if (PrepareTokens(state, row->keywordId, rowIndex, nullptr, row->paramCount, nullptr) !=
            TOKENSTATUS_GOOD) {
            return TOOL_RESULT_ERROR;
        }
        state.parmText.StoreTo(value);
    }
    return TOOL_RESULT_OK;
}

int SetParm(CompilerState &state, const char *keyword, const uint8_t *format, void *value) {
    // Every set first writes the fixed default bytes at their independent-image offset, whatever
    // the keyword and before it is checked.
    state.Independent().PutBytes(kSimBytesOffset, kSimDefaultBytes);
    state.operation = PARMOP_SET;
    uint16_t rowIndex = 0;
    const KeywordEntry *row = Find(keyword, &rowIndex);
    // The host's format byte must equal the row's, so a word cannot be written into a long row.
    if (row == nullptr || format == nullptr || *format != row->format) {
        return TOOL_RESULT_ERROR;
    }
    ImageView image = state.View(row->target.image);
    const auto *bytes = static_cast<const uint8_t *>(value);
    if (IsWordFormat(row->format) || IsLongFormat(row->format)) {
        image.PutBytes(row->target.offset,
                       std::span<const uint8_t>(bytes, IsLongFormat(row->format) ? 4 : 2));
        return TOOL_RESULT_OK;
    }
    if (IsWordArray(row->format)) {
        // Rows that take any count write nothing here and still report success.
        if (!row->TakesAnyCount()) {
            image.PutBytes(row->target.offset, std::span<const uint8_t>(bytes, 2u * row->paramCount));
        }
        return TOOL_RESULT_OK;
    }
    if (row->format == FORMAT_HANDLER) {
        return SetFromText(state, *row, rowIndex, static_cast<const char *>(value));
    }
    return TOOL_RESULT_ERROR;
}

int GetParmOptions(CompilerState &state, const char *keyword, void *context, char *out) {
    state.operation = PARMOP_OPTIONS;
    state.parmText.Clear();
    uint16_t rowIndex = 0;
    const KeywordEntry *row = Find(keyword, &rowIndex);
    if (row == nullptr || row->format != FORMAT_HANDLER) {
        return TOOL_RESULT_ERROR;
    }
    // Options run the handler with no tokens and the host's context pointer, then copy its text to
    // out.
    if (PrepareTokens(state, row->keywordId, rowIndex, nullptr, 0, context) != TOKENSTATUS_GOOD) {
        return TOOL_RESULT_ERROR;
    }
    state.parmText.StoreTo(out);
    return TOOL_RESULT_OK;
}

} // namespace vrdn::sysparm
