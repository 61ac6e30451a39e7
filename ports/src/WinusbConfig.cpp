/*
 * Builds the WinUSB port settings from the "WinusbPort" init section. Both OTP references are
 * first filled with default bytes, and then the vendor id, the interface class GUID and the two
 * references are each replaced only when their text parses in full. A missing or malformed value
 * leaves the earlier value in place, so Load returns a complete config even from an empty section.
 */
#include "halvex/WinusbConfig.h"

#include <cctype>

#include "brinmor/InitUtil.h"

namespace halvex {

namespace {

constexpr const char *kSection = "WinusbPort";
constexpr unsigned kValueSize = 128;
constexpr size_t kHexPair = 2 * kOtpValueSize;

// A missing key and a failed read both give the empty string, and none of the parsers below
// accepts it.
std::string Read(const char *key) {
    char value[kValueSize] = {};
    if (!InitUtil::GetInitValue(kSection, key, value, kValueSize)) {
        return {};
    }
    return value;
}

// Gives the value of one hex digit in either case, or -1: 'B' and 'b' both give 11, and 'g' gives
// -1.
int HexDigit(char c) {
    const int lower = std::tolower(static_cast<unsigned char>(c));
    if (std::isdigit(lower)) {
        return lower - '0';
    }
    return (lower >= 'a' && lower <= 'f') ? lower - 'a' + 10 : -1;
}

// Each byte takes exactly two digits, high digit first, so "0aF3" gives 0x0a, 0xf3. Any other
// length, or any non-hex character, returns false, and bytes already written to out stay written.
bool ParseBytes(const std::string &text, std::array<uint8_t, kOtpValueSize> *out) {
    if (text.size() != kHexPair) {
        return false;
    }
    for (size_t i = 0; i < kOtpValueSize; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        (*out)[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// The text is "first,second", split at the first comma. The reference is assigned only when both
// halves parse, so an entry with one valid half keeps the defaults for both.
void ParseReference(const std::string &text, OtpReference *reference) {
    const auto comma = text.find(',');
    OtpReference parsed;
    if (comma == std::string::npos || !ParseBytes(text.substr(0, comma), &parsed.atOffset8) ||
        !ParseBytes(text.substr(comma + 1), &parsed.atOffset30)) {
        return;
    }
    *reference = parsed;
}

bool IsGuid(const std::string &text) {
    // {8-4-4-4-12}
    constexpr size_t kLength = 38;
    if (text.size() != kLength || text.front() != '{' || text.back() != '}') {
        return false;
    }
    // Checks positions 1 to 36, between the braces: dashes at 9, 14, 19 and 24 separate groups of
    // 8, 4, 4, 4 and 12 hex digits.
    for (size_t i = 1; i + 1 < kLength; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

WinusbConfig WinusbConfig::Load() {
    WinusbConfig config;
    config.reference1.atOffset8.fill(kDefaultOtpPair1);
    config.reference1.atOffset30.fill(kDefaultOtpPair1);
    config.reference2.atOffset8.fill(kDefaultOtpPair2);
    config.reference2.atOffset30.fill(kDefaultOtpPair2);

    // Requires exactly four hex digits, so the parsed value always fits in 16 bits; "12345" or
    // "0x12" keep the earlier value.
    const std::string vendor = Read("VendorId");
    if (vendor.size() == 4 && HexDigit(vendor[0]) >= 0 && HexDigit(vendor[1]) >= 0 &&
        HexDigit(vendor[2]) >= 0 && HexDigit(vendor[3]) >= 0) {
        config.vendorId = static_cast<uint16_t>(std::stoul(vendor, nullptr, 16));
    }
    // The GUID is lowered only after it is validated, so the stored class has one spelling however
    // it was written.
    std::string guid = Read("InterfaceClass");
    if (IsGuid(guid)) {
        for (auto &c : guid) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        config.interfaceClass = guid;
    }
    ParseReference(Read("OtpReference1"), &config.reference1);
    ParseReference(Read("OtpReference2"), &config.reference2);
    return config;
}

} // namespace halvex
