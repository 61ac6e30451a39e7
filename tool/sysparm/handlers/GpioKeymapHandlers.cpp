/*
 * Handles two keyword tables in the independent image: 64 GPIO entries of five bytes each from
 * 71736, and a 64-byte key map from 72056. Each public handler switches on the compiler operation.
 * Parse and set read tokens and write bytes, print writes one text line per entry to the FILE
 * passed as context, and get copies the whole region to the start of the parameter text. In parse
 * and set the context is instead an int that receives the token position of a problem, where value
 * token 0 is position 2.
 */
#include "GpioKeymapHandlers.h"

#include <array>
#include <cstdio>

#include "ParseStatus.h"
#include "SysparmKeywordTable.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

namespace {
// GPIO entry n occupies bytes 71736 + 5n to 71736 + 5n + 4, so the 64 entries end at 71736 + 320 =
// 72056, exactly where the key map begins.
constexpr uint32_t kGpioOffset = 71736;
constexpr uint32_t kGpioEntries = 64;
constexpr int kGpioTokens = 6;
// Inclusive upper bound of each of the five values that follow the GPIO number; the lower bound is
// always 0. Its five elements match the literal 5-byte stride used in the offset arithmetic.
constexpr std::array<int32_t, 5> kGpioBounds = {1, 3, 3, 1, 1};
constexpr uint32_t kKeymapOffset = 72056;
constexpr uint32_t kKeymapEntries = 64;

// Only the parse and set paths call this, since print reuses the same context as a FILE stream.
int &Position(void *context) { return *static_cast<int *>(context); }

// One GPIO entry: number (position first), then the five values, each
// written as soon as it is read (0 when out of range or not a number).
int ParseGpioEntry(ImageView &image, char **tokens, int first, void *context) {
    uint16_t number = 0;
    // A bad GPIO number stops before anything is written, and the position points at the number
    // token itself.
    int status = ParseU16InRange(&number, tokens[0], 0, kGpioEntries - 1);
    if (status != TOKENSTATUS_GOOD) {
        Position(context) = first;
        return status;
    }
    for (std::size_t i = 0; i < kGpioBounds.size(); ++i) {
        uint16_t value = 0;
        status = ParseU16InRange(&value, tokens[1 + i], 0, kGpioBounds[i]);
        // The byte is stored before the status check. For example, tokens "5 1 9 ..." store 1 at
        // 71761 and then 0 at 71762, because 9 is over the bound 3. Position first + 2 is then
        // reported, and the first byte stays written.
        image.PutU8(kGpioOffset + 5u * number + i,
                    status == TOKENSTATUS_GOOD ? static_cast<uint8_t>(value) : 0);
        if (status != TOKENSTATUS_GOOD) {
            Position(context) = first + 1 + static_cast<int>(i);
            return status;
        }
    }
    return TOKENSTATUS_GOOD;
}

// Set: groups of six tokens, each placed by its GPIO number.
int SetGpio(ImageView &image, char **tokens, int count, void *context) {
    // Only whole groups of six are parsed; leftover tokens are reported after every complete entry
    // has been written. For example, 14 tokens write two entries, then report too few at position
    // 16.
    const int groups = count / kGpioTokens;
    // More than 64 groups is refused before any write, with position 64.
    if (groups > static_cast<int>(kGpioEntries)) {
        Position(context) = static_cast<int>(kGpioEntries);
        return TOKENSTATUS_TOO_MANY_PARMS;
    }
    for (int g = 0; g < groups; ++g) {
        // Group g starts at token 6g, whose position is 2 + 6g, so positions reported inside a
        // group refer to the whole line.
        const int status = ParseGpioEntry(image, tokens + kGpioTokens * g, 2 + kGpioTokens * g, context);
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
    }
    if (count % kGpioTokens != 0) {
        Position(context) = count + 2;
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    return TOKENSTATUS_GOOD;
}

int ParseKeymap(CompilerState &state, const KeywordEntry &row, char **tokens, int count, void *context) {
    // Index and code are both needed; the reported position is just past the last token given.
    if (count < 2) {
        Position(context) = count + 2;
        return TOKENSTATUS_TOO_FEW_PARMS;
    }
    uint16_t index = 0;
    int status = ParseU16InRange(&index, tokens[0], 0, kKeymapEntries - 1);
    if (status != TOKENSTATUS_GOOD) {
        Position(context) = 2;
        return status;
    }
    uint16_t code = 0;
    // The code's range comes from this keyword's row in the keyword table, not from a constant.
    status = ParseU16InRange(&code, tokens[1], row.lowerBound, row.upperBound);
    ImageView image = state.Independent();
    if (status == TOKENSTATUS_GOOD) {
        image.PutU8(kKeymapOffset + index, static_cast<uint8_t>(code));
        return TOKENSTATUS_GOOD;
    }
    state.ReportPrintf("%s scan_code[%u] %u out of range...", row.name, static_cast<unsigned>(index), 0u);
    // A failed code still writes a byte: the row's upper bound truncated to 8 bits. The parse
    // status is then returned with position 3, the code token.
    image.PutU8(kKeymapOffset + index, static_cast<uint8_t>(row.upperBound));
    Position(context) = 3;
    return status;
}

void AnswerBytes(CompilerState &state, uint32_t offset, uint32_t length) {
    state.parmText.PutBytes(0, state.Independent().Bytes().subspan(offset, length));
}
} // namespace

int Process_GPIO(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    ImageView image = state.Independent();
    switch (state.operation) {
    case PARMOP_PARSE:
        // Parse handles one entry of six tokens; tokens beyond the sixth are not looked at. Set
        // accepts several groups.
        if (count < kGpioTokens) {
            Position(context) = count + 2;
            return TOKENSTATUS_TOO_FEW_PARMS;
        }
        return ParseGpioEntry(image, tokens, 2, context);
    case PARMOP_SET:
        return SetGpio(image, tokens, count, context);
    case PARMOP_PRINT: {
        // In print the context is the output stream, not the position int.
        auto *out = static_cast<std::FILE *>(context);
        for (uint32_t entry = 0; entry < kGpioEntries; ++entry) {
            const auto byte = [&](uint32_t i) {
                return image.GetU8(kGpioOffset + 5 * entry + i).value_or(0);
            };
            std::fprintf(out, "%s\t%d\t%d\t%d\t%d\t%d\n", SysparmKeywordTable[row].name, byte(0), byte(1),
                         byte(2), byte(3), byte(4));
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET:
        // Get copies all 320 bytes of GPIO data.
        AnswerBytes(state, kGpioOffset, 5 * kGpioEntries);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_KEYMAP(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    const KeywordEntry &entry = SysparmKeywordTable[row];
    switch (state.operation) {
    case PARMOP_PARSE:
    // Set behaves exactly like parse: one index and one code per call.
    case PARMOP_SET:
        return ParseKeymap(state, entry, tokens, count, context);
    case PARMOP_PRINT: {
        auto *out = static_cast<std::FILE *>(context);
        for (uint32_t index = 0; index < kKeymapEntries; ++index) {
            const uint8_t code = state.Independent().GetU8(kKeymapOffset + index).value_or(0);
            const unsigned offset = kKeymapOffset + index;
            std::fprintf(out, "%s\t%u\t%u\t// Offset: %d (0x%0x)\n", entry.name, static_cast<unsigned>(index),
                         static_cast<unsigned>(code), static_cast<int>(offset), offset);
            // The listing stops after the first code at or above the row's upper bound. That entry
            // is printed, later ones are not.
            if (code >= entry.upperBound) {
                break;
            }
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET:
        // Get copies all 64 key map bytes.
        AnswerBytes(state, kKeymapOffset, kKeymapEntries);
        return TOKENSTATUS_GOOD;
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
