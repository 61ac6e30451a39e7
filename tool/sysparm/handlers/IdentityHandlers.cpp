/*
 * Handlers for identity fields. Mobile station type and RF chip are 16-bit codes, and manufacturer
 * and model are 30-character texts, all in the independent image. IMEI parts are packed decimal
 * digits and the Bluetooth address is six bytes, both in the dependent image. Keyword names select
 * the row of the IMEI and name tables through RowFor; an unknown name does nothing. Operation
 * support differs: only MSTYPE handles set and options, RFIC only parses and prints, and the names
 * ignore set.
 */
#include "IdentityHandlers.h"

#include <cctype>
#include <cstring>
#include <string>

#include "HandlerCall.h"
#include "ParmCondition.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
constexpr NamedValue kMsTypes[] = {{"HANDSET", 0}, {"PC_CARD", 1}, {"MODEM", 2}};
// Values are the stored codes, looked up by name on parse and by value on print.
constexpr NamedValue kRfIcs[] = {{"SMARTi+", 1},   {"SMARTiDC+", 2},    {"SKYWORKS", 3},  {"SiLABS", 4},
                                 {"SMARTiPM", 5},  {"SiLABS_Aero2", 6}, {"SMARTiSD2", 7}, {"SMARTiSD3", 8},
                                 {"SMARTiPM2", 9}, {"VDX5810", 10},     {"VDX5812", 11},  {"NXP_4228", 12},
                                 {"SR_3100", 13}};

// One part of an IMEI: which IMEI, its first digit (1-based) and its length.
struct ImeiPart {
    const char *name;
    int imei;
    int firstDigit;
    int digits;
    const char *comment;
};
// The three parts of each IMEI cover digits 1-6, 7-8 and 9-14 without overlap.
constexpr ImeiPart kImeiParts[] = {
    {"IMEI_TAC", 0, 1, 6, "Type Approval Code"},  {"IMEI_TAC_2", 1, 1, 6, "Type Approval Code"},
    {"IMEI_FAC", 0, 7, 2, "Final Assembly Code"}, {"IMEI_FAC_2", 1, 7, 2, "Final Assembly Code"},
    {"IMEI_SNR", 0, 9, 6, "Serial Number"},       {"IMEI_SNR_2", 1, 9, 6, "Serial Number"},
};
// Base byte of the first and second IMEI. Digits 1-14 touch bytes base to base + 7 and leave the
// low nibble of the base byte alone.
constexpr uint32_t kImeiOffsets[] = {2, 5894};

constexpr uint32_t kBtAddressOffset = 5884;
constexpr int kBtAddressBytes = 6;

// A text field of 31 bytes: 30 characters and a zero.
struct NameField {
    const char *name;
    uint32_t offset;
    bool leadingBlankLine;
};
constexpr NameField kNameFields[] = {{"MANUFACTURER_NAME", 2, true}, {"MODEL_NAME", 36, false}};
constexpr std::size_t kNameCharacters = 30;

// Digit d (1-based) of the mobile identity: odd digits in bits 4-7 of byte
// (d - 1) / 2, even digits in bits 0-3 of byte d / 2.
void StoreImeiDigit(ImageView image, uint32_t base, int digit, uint8_t value) {
    // Digit 1 is the high nibble of byte 0, digit 2 the low nibble of byte 1, and digit 3 the high
    // nibble of byte 1. So digits 2 = 5 and 3 = 7 make byte 1 0x75.
    const bool high = digit % 2 == 1;
    const uint32_t at = base + static_cast<uint32_t>(high ? (digit - 1) / 2 : digit / 2);
    const uint8_t old = image.GetU8(at).value_or(0);
    // Read-modify-write keeps the other nibble, which holds a neighbouring digit.
    image.PutU8(at, high ? static_cast<uint8_t>((old & 0x0F) | (value << 4))
                         : static_cast<uint8_t>((old & 0xF0) | value));
}

uint8_t ImeiDigit(const ImageView &image, uint32_t base, int digit) {
    const bool high = digit % 2 == 1;
    const uint8_t byte =
        image.GetU8(base + static_cast<uint32_t>(high ? (digit - 1) / 2 : digit / 2)).value_or(0);
    return high ? static_cast<uint8_t>(byte >> 4) : static_cast<uint8_t>(byte & 0x0F);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    // Letters a-f in either case are accepted; every other character gives -1.
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}
} // namespace

int Process_MSTYPE(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    uint16_t value = 0;
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        const int status = call.Named(&value, 0, kMsTypes);
        // Only a recognised name is stored; otherwise the image is left unchanged.
        if (status == TOKENSTATUS_GOOD) {
            call.Independent().PutU16(kMsTypeOffset, value);
        }
        return status;
    }
    case PARMOP_PRINT:
        // A stored code that has no name in the list prints nothing.
        if (const char *name = NameOfValue(call.Independent().GetU16(kMsTypeOffset).value_or(0), kMsTypes)) {
            std::fprintf(call.Out(), "%s\t\t%s\n", call.Name(), name);
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET:
        call.Answer(0).Text(NameOr(call.Independent().GetU16(kMsTypeOffset).value_or(0), kMsTypes));
        return TOKENSTATUS_GOOD;
    case PARMOP_OPTIONS:
        return call.ListOptions(kMsTypes);
    }
    return TOKENSTATUS_GOOD;
}

int Process_RFIC(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // RFIC is set only by parse.
    if (call.Op() == PARMOP_PARSE) {
        uint16_t value = 0;
        const int status = call.Named(&value, 0, kRfIcs);
        if (status == TOKENSTATUS_GOOD) {
            call.Independent().PutU16(kRfIcOffset, value);
        }
        return status;
    }
    if (call.Op() == PARMOP_PRINT) {
        // No chip yet (0) prints an empty name.
        const uint16_t value = call.Independent().GetU16(kRfIcOffset).value_or(0);
        const char *name = value == 0 ? "" : NameOfValue(value, kRfIcs);
        if (name != nullptr) {
            std::fprintf(call.Out(), "%s\t%s\n", call.Name(), name);
        }
    }
    return TOKENSTATUS_GOOD;
}

int Process_IMEI(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const ImeiPart *part = RowFor<ImeiPart>(kImeiParts, call.Name());
    if (part == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    const uint32_t base = kImeiOffsets[part->imei];
    ImageView image = call.Dependent();
    switch (call.Op()) {
    case PARMOP_PARSE:
    case PARMOP_SET: {
        // Position 2 stands for every error below, except a missing token, which reports 1.
        call.SetPosition(2);
        const char *text = call.Token(0);
        if (text == nullptr) {
            return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 1);
        }
        // Length is checked before the digits. For a six-digit part, "12345" is out of range,
        // while "12345a" is unrecognised.
        if (std::strlen(text) != static_cast<std::size_t>(part->digits)) {
            return TOKENSTATUS_OUT_OF_RANGE_PARM;
        }
        for (int i = 0; i < part->digits; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
                return TOKENSTATUS_UNRECOGNIZED_PARM;
            }
        }
        // Digits are stored only after all have passed, so a bad token leaves the image unchanged.
        for (int i = 0; i < part->digits; ++i) {
            const int digit = part->firstDigit + i;
            StoreImeiDigit(image, base, digit, static_cast<uint8_t>(text[i] - '0'));
            // imeiDigits is indexed by zero-based digit and holds the character, not the nibble
            // value.
            state.imeiDigits[static_cast<std::size_t>(part->imei)][static_cast<std::size_t>(digit - 1)] =
                text[i];
        }
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT: {
        std::string digits;
        for (int i = 0; i < part->digits; ++i) {
            // The modulo keeps nibble values 10-15 printable by mapping them to 0-5.
            digits += static_cast<char>('0' + ImeiDigit(image, base, part->firstDigit + i) % 10);
        }
        std::fprintf(call.Out(), "%s\t%s\t// %s\n", call.Name(), digits.c_str(), part->comment);
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET: {
        AnswerWriter answer = call.Answer(0);
        for (int i = 0; i < part->digits; ++i) {
            // Get answers one 16-bit value per digit, for example six values for a TAC.
            answer.U16(ImeiDigit(image, base, part->firstDigit + i));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_BT_DEVICE_ADDR(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Dependent();
    switch (call.Op()) {
    case PARMOP_PARSE: {
        call.SetPosition(2);
        const char *text = call.Token(0);
        // Exactly 12 hex characters are needed; each pair forms one byte, high nibble first.
        if (std::strlen(text) != 2 * kBtAddressBytes) {
            return TOKENSTATUS_OUT_OF_RANGE_PARM;
        }
        uint8_t bytes[kBtAddressBytes] = {};
        for (int i = 0; i < 2 * kBtAddressBytes; ++i) {
            const int nibble = HexValue(text[i]);
            if (nibble < 0) {
                return TOKENSTATUS_UNRECOGNIZED_PARM;
            }
            // Shifting in each nibble builds the pair, so "0A1B..." gives bytes 0x0A then 0x1B.
            bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] << 4 | nibble);
        }
        // Nothing is written until all 12 characters have been checked.
        image.PutBytes(kBtAddressOffset, bytes);
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_PRINT: {
        std::fprintf(call.Out(), "%s\t", call.Name());
        for (uint32_t i = 0; i < kBtAddressBytes; ++i) {
            std::fprintf(call.Out(), "%02X", image.GetU8(kBtAddressOffset + i).value_or(0));
        }
        std::fputs("\n", call.Out());
        return TOKENSTATUS_GOOD;
    }
    case PARMOP_GET: {
        AnswerWriter answer = call.Answer(0);
        for (uint32_t i = 0; i < kBtAddressBytes; ++i) {
            // Get answers one 16-bit value per address byte, six in all.
            answer.U16(image.GetU8(kBtAddressOffset + i).value_or(0));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

int Process_PHONE_NAME(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    const NameField *field = RowFor<NameField>(kNameFields, call.Name());
    if (field == nullptr) {
        return TOKENSTATUS_GOOD;
    }
    ImageView image = call.Independent();
    if (call.Op() == PARMOP_PARSE) {
        call.SetPosition(2);
        std::string text = call.Token(0);
        // More than 30 characters is refused; exactly 30 fills the field.
        if (text.size() > kNameCharacters) {
            return TOKENSTATUS_OUT_OF_RANGE_PARM;
        }
        for (char &c : text) {
            // Underscores are stored as blanks, so print and get show blanks where the token had
            // underscores.
            c = c == '_' ? ' ' : c;
        }
        // The text is written with its terminating zero, and byte 30 is then forced to zero. For
        // "AB" only three bytes change; bytes after that zero keep their old content.
        image.PutBytes(field->offset, std::span<const uint8_t>(
                                          reinterpret_cast<const uint8_t *>(text.c_str()), text.size() + 1));
        image.PutU8(field->offset + kNameCharacters, 0);
        return TOKENSTATUS_GOOD;
    }
    std::string stored;
    // Reading stops at the first zero or after 30 characters, so byte 30 is never read.
    for (uint32_t i = 0; i < kNameCharacters; ++i) {
        const uint8_t c = image.GetU8(field->offset + i).value_or(0);
        if (c == 0) {
            break;
        }
        stored += static_cast<char>(c);
    }
    // Set reaches here, reads the text and then neither prints nor answers.
    if (call.Op() == PARMOP_PRINT) {
        if (field->leadingBlankLine) {
            std::fprintf(call.Out(), "\n%s\t%s\n", call.Name(), stored.c_str());
        } else {
            std::fprintf(call.Out(), "%s\t\t%s\n", call.Name(), stored.c_str());
        }
    } else if (call.Op() == PARMOP_GET) {
        call.Answer(0).Text(stored.c_str());
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
