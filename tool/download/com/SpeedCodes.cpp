/*
 * Maps the speed texts to one-byte speed codes, and maps codes to and from baud rates, using one
 * shared table. Text lookup accepts only the exact lower-case or upper-case spelling. Any text,
 * code or rate not in the table yields 0.
 */
#include "sorvind/SpeedCodes.h"

#include <cstring>

namespace sorvind {

namespace {

// One row per speed: its two accepted spellings, its code and its rate.
struct SpeedRow {
    const char *lower;
    const char *upper;
    uint8_t code;
    uint32_t baudRate;
};

// The 3m row carries 1200, so SpeedCodeToBaud gives 1200 for kSpeed3m, while BaudToSpeedCode
// refuses 1200.
constexpr SpeedRow kSpeedRows[] = {
    {"115k", "115K", kSpeed115k, 115200}, {"230k", "230K", kSpeed230k, 230400},
    {"460k", "460K", kSpeed460k, 460800}, {"921k", "921K", kSpeed921k, 921600},
    {"3m", "3M", kSpeed3m, 1200},         {"812k", "812K", kSpeed812k, 812000},
};

} // namespace

uint8_t TOOL_StrToComportBaudRate(const char *text) {
    if (text == nullptr) {
        return 0;
    }
    for (const SpeedRow &row : kSpeedRows) {
        // Matching is exact: "115k " or "921kb" give 0, and mixed case such as "3M" is accepted
        // only because it is the listed upper-case form.
        if (std::strcmp(text, row.lower) == 0 || std::strcmp(text, row.upper) == 0) {
            return row.code;
        }
    }
    return 0;
}

uint32_t SpeedCodeToBaud(uint8_t code) {
    for (const SpeedRow &row : kSpeedRows) {
        if (row.code == code) {
            return row.baudRate;
        }
    }
    return 0;
}

uint8_t BaudToSpeedCode(uint32_t baudRate) {
    // 1200 stands for 0x8D only one way: the reverse map does not know it.
    if (baudRate == 1200) {
        // Without this check the 3m row would match 1200 and return kSpeed3m.
        return 0;
    }
    for (const SpeedRow &row : kSpeedRows) {
        if (row.baudRate == baudRate) {
            return row.code;
        }
    }
    return 0;
}

// A code counts as a download speed only if it has a nonzero rate, so unknown codes and 0 are
// rejected.
bool IsDownloadSpeedCode(uint8_t code) { return SpeedCodeToBaud(code) != 0; }

// kSpeed3m has a rate but is excluded from negotiation.
bool IsNegotiableSpeedCode(uint8_t code) { return code != kSpeed3m && IsDownloadSpeedCode(code); }

} // namespace sorvind
