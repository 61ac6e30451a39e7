/*
 * Keyword handlers that keep one byte or one 16-bit word each, plus the SIM profile byte list, at
 * fixed offsets of the independent image. Every handler branches on state.operation. Under parse,
 * the context pointer is an int that receives a token position, and the single-value helpers write
 * the image only when the value is good. Under print, context is the output FILE and the stored
 * value is written back as text. Only the LDO handler answers get, by copying its byte into
 * parmText, and the PMU handlers act only under parse.
 */
#include "SingleValueHandlers.h"

#include <cstdio>

#include "NamedValue.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

namespace {
// Byte offsets into the independent image, used with the view's PutU8/PutU16 and GetU8/GetU16.
constexpr uint32_t kMsOpmodeOffset = 33698;
constexpr uint32_t kMsPrefServiceOffset = 33700;
constexpr uint32_t kSimCountOffset = 33706;
// The SIM list is a count byte at 33706 followed by up to 30 value bytes from 33707, so a full
// list ends at 33736.
constexpr uint32_t kSimBytesOffset = 33707;
constexpr int kSimMaxBytes = 30;
constexpr uint32_t kSdSlotOffset = 33738;
constexpr uint32_t kLdoOffset = 33754;
// LDO ids 389..397 map one-to-one onto the nine bytes from 33754; for example, id 392 writes
// 33757.
constexpr int kFirstLdoId = 389;
constexpr int kLastLdoId = 397;
constexpr uint32_t kUsbRcCurrentOffset = 33984;
constexpr uint32_t kPmuRegOffset = 33763;
// PMU ids 399..618 (220 ids) map onto consecutive bytes from 33763; for example, id 400 writes
// 33764.
constexpr int kFirstPmuId = 399;
constexpr int kLastPmuId = 618;

// Name-to-value lists. A stored value that is not in the list prints no line.
constexpr NamedValue kMsOpmodes[] = {{"GPRS_CLASS_A", 0}, {"GPRS_CLASS_B", 1}, {"GPRS_CLASS_C", 2}};
constexpr NamedValue kPrefServices[] = {{"CIRCUIT_SWITCHED", 0}, {"PACKET_SWITCHED", 1}};

// Context is read as an int under parse and as a FILE under print, so the caller must pass the
// matching pointer.
int *Position(void *context) { return static_cast<int *>(context); }

// Parse of a keyword whose one value is a name from a list, stored as a word.
int ParseNamedWord(CompilerState &state, char **tokens, void *context, std::span<const NamedValue> names,
                   uint32_t offset) {
    *Position(context) = 2;
    uint16_t value = 0;
    // Reads only tokens[0]; count is not checked here.
    const int status = LookupNamedValue(&value, tokens[0], names);
    if (status == TOKENSTATUS_GOOD) {
        state.Independent().PutU16(offset, value);
    }
    return status;
}

void PrintNamedWord(CompilerState &state, uint16_t row, void *context, std::span<const NamedValue> names,
                    uint32_t offset) {
    // A word the view cannot read counts as 0, which is the first name in each list.
    const char *name = NameOfValue(state.Independent().GetU16(offset).value_or(0), names);
    if (name != nullptr) {
        std::fprintf(static_cast<std::FILE *>(context), "%s\t%s\n", SysparmKeywordTable[row].name, name);
    }
}

// Parse of a keyword whose one value is a number 0..255 stored as a byte.
int ParseByte(CompilerState &state, char **tokens, void *context, uint32_t offset) {
    *Position(context) = 2;
    uint16_t value = 0;
    // A non-number, or a value above 255, fails here and leaves the image byte as it was.
    const int status = ParseU16InRange(&value, tokens[0], 0, 255);
    if (status == TOKENSTATUS_GOOD) {
        state.Independent().PutU8(offset, static_cast<uint8_t>(value));
    }
    return status;
}

// An offset the view cannot read yields 0.
uint8_t ByteAt(CompilerState &state, uint32_t offset) {
    return state.Independent().GetU8(offset).value_or(0);
}

// Every LDO keyword prints the LDO_SETTINGS banner before its own line. The switch picks the
// trailing note by the id's place counted from 389.
void PrintLdoLine(std::FILE *out, int keywordId, const char *name, uint8_t value) {
    std::fputs("\n//*********************** LDO_SETTINGS ******************************\n", out);
    std::fputs("//   V_OUT\n", out);
    switch (keywordId - kFirstLdoId) {
    case 0:
        std::fprintf(out, "%s\t0x%x\t// AN1 and AN2\n", name, value);
        break;
    case 1:
        std::fprintf(out, "%s\t0x%x\t// RF1 and RF2\n", name, value);
        break;
    case 2:
        std::fprintf(out, "%s\t0x%x\t// HC and USB\n", name, value);
        break;
    case 3:
        std::fprintf(out, "%s\t0x%x\t// IOLDO\n", name, value);
        break;
    case 4:
        std::fprintf(out, "%s\t0x%x\t// MSLDO\n", name, value);
        break;
    case 5:
        std::fprintf(out, "%s\t0x%x\t// LC and LV LDO\n", name, value);
        break;
    case 6:
        std::fprintf(out, "%s\t0x%x\t// SIM LDO\n", name, value);
        break;
    default:
        // AX1 and AX2 show their low five bits.
        std::fprintf(out, "%s\t0x%x\t// SIM LDO\n", name, value & 0x1F);
        break;
    }
}
} // namespace

int Process_MS_OPMODE(CompilerState &state, int, uint16_t row, char **tokens, int, void *context) {
    if (state.operation == PARMOP_PARSE) {
        return ParseNamedWord(state, tokens, context, kMsOpmodes, kMsOpmodeOffset);
    }
    if (state.operation == PARMOP_PRINT) {
        PrintNamedWord(state, row, context, kMsOpmodes, kMsOpmodeOffset);
    }
    return TOKENSTATUS_GOOD;
}

int Process_MS_PREF_SERVICE(CompilerState &state, int, uint16_t row, char **tokens, int, void *context) {
    if (state.operation == PARMOP_PARSE) {
        return ParseNamedWord(state, tokens, context, kPrefServices, kMsPrefServiceOffset);
    }
    if (state.operation == PARMOP_PRINT) {
        PrintNamedWord(state, row, context, kPrefServices, kMsPrefServiceOffset);
    }
    return TOKENSTATUS_GOOD;
}

int Process_LDO_VALUE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int, void *context) {
    // Ids outside 389..397 are ignored and reported as good, so the offset below stays within the
    // nine LDO bytes.
    if (keywordId < kFirstLdoId || keywordId > kLastLdoId) {
        return TOKENSTATUS_GOOD;
    }
    const uint32_t offset = kLdoOffset + static_cast<uint32_t>(keywordId - kFirstLdoId);
    switch (state.operation) {
    case PARMOP_PARSE:
        return ParseByte(state, tokens, context, offset);
    case PARMOP_PRINT:
        PrintLdoLine(static_cast<std::FILE *>(context), keywordId, SysparmKeywordTable[row].name,
                     ByteAt(state, offset));
        return TOKENSTATUS_GOOD;
    // Get writes the single byte at offset 0 of parmText for the caller to read back.
    case PARMOP_GET: {
        const uint8_t value = ByteAt(state, offset);
        state.parmText.PutBytes(0, std::span<const uint8_t>(&value, 1));
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_PMU_USB_RC_CURRENT(CompilerState &state, int, uint16_t, char **tokens, int, void *context) {
    // Only parse does anything; print and get produce nothing for this keyword.
    return state.operation == PARMOP_PARSE ? ParseByte(state, tokens, context, kUsbRcCurrentOffset)
                                           : TOKENSTATUS_GOOD;
}

int Process_PMU_REG(CompilerState &state, int keywordId, uint16_t, char **tokens, int, void *context) {
    // The register is the keyword id's place in the list, not the number in its name.
    if (state.operation != PARMOP_PARSE || keywordId < kFirstPmuId || keywordId > kLastPmuId) {
        return TOKENSTATUS_GOOD;
    }
    // For example, id 399 writes 33763 and id 618 writes 33982.
    return ParseByte(state, tokens, context, kPmuRegOffset + static_cast<uint32_t>(keywordId - kFirstPmuId));
}

int Process_FFS_SD_SLOT_NUM(CompilerState &state, int, uint16_t row, char **tokens, int, void *context) {
    if (state.operation == PARMOP_PARSE) {
        return ParseByte(state, tokens, context, kSdSlotOffset);
    }
    if (state.operation == PARMOP_PRINT) {
        // Printed as at least two hex digits; for example, 5 prints as 0x05.
        std::fprintf(static_cast<std::FILE *>(context), "%s\t0x%.2x\n", SysparmKeywordTable[row].name,
                     ByteAt(state, kSdSlotOffset));
    }
    return TOKENSTATUS_GOOD;
}

int Process_SIM_PROFILE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    if (state.operation == PARMOP_PRINT) {
        auto *out = static_cast<std::FILE *>(context);
        const char *rule = "//------------------------------------------------------";
        std::fprintf(out, "\n%s", rule);
        std::fprintf(out, "\n%s", "//  SIM Profile");
        std::fprintf(out, "\n%s\n", rule);
        std::fprintf(out, "%s\t", SysparmKeywordTable[row].name);
        const uint8_t stored = ByteAt(state, kSimCountOffset);
        // One value for each of the count bytes, even past the 30 a compile
        // stores (a read image may say up to 255; those bytes are still inside it).
        for (uint32_t i = 0; i < stored; ++i) {
            std::fprintf(out, "0x%x\t", ByteAt(state, kSimBytesOffset + i));
        }
        std::fputs("\n\n", out);
        return TOKENSTATUS_GOOD;
    }
    if (state.operation != PARMOP_PARSE) {
        return TOKENSTATUS_GOOD;
    }
    // More than 30 values fail before anything is stored, and the position is set to 30.
    if (count > kSimMaxBytes) {
        *Position(context) = kSimMaxBytes;
        return TOKENSTATUS_WRONG_NUM_OF_PARMS;
    }
    ImageView image = state.Independent();
    // The count is stored before the values are checked, so a list that fails still leaves its
    // full count in the image.
    image.PutU8(kSimCountOffset, static_cast<uint8_t>(count));
    // A value that is not a number leaves the previous value in its byte.
    uint16_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int status = ParseU16InRange(&value, tokens[i], 0, 255);
        // The byte is written before the status is checked. The position for token i is i + 2, so
        // a bad third value gives 4.
        image.PutU8(kSimBytesOffset + static_cast<uint32_t>(i), static_cast<uint8_t>(value));
        if (status != TOKENSTATUS_GOOD) {
            *Position(context) = i + 2;
            return status;
        }
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
