/*
 * Turns the numeric read and token statuses into their enumerator names for reports. Each table
 * lists the names in enum order, so a status value is its own index. Any value outside a table,
 * whether negative or past the end, maps to that table's last entry, the INVALID name, so both
 * functions always return a string.
 */
#include "ParseStatus.h"

#include <array>

namespace vrdn::sysparm {

namespace {
// Indexed by ReadStatus value 0..5, so a new status needs its name added here at the same
// position.
constexpr std::array<const char *, 6> kReadNames = {
    "READSTATUS_GOOD",
    "READSTATUS_EOF",
    "READSTATUS_TOO_MANY_TOKENS",
    "READSTATUS_INCLUDE_SYNTAX",
    "READSTATUS_INCLUDE_TOODEEP",
    "READSTATUS_INVALID",
};
// Indexed by TokenStatus value 0..15. The size must match the enum so that the cap lands on
// TOKENSTATUS_INVALID.
constexpr std::array<const char *, 16> kTokenNames = {
    "TOKENSTATUS_GOOD",
    "TOKENSTATUS_EOF",
    "TOKENSTATUS_BAD_KEYWORD",
    "TOKENSTATUS_WRONG_NUM_OF_PARMS",
    "TOKENSTATUS_TOO_MANY_PARMS",
    "TOKENSTATUS_TOO_FEW_PARMS",
    "TOKENSTATUS_OUT_OF_RANGE_PARM",
    "TOKENSTATUS_UNRECOGNIZED_PARM",
    "TOKENSTATUS_TOO_MANY_CMDS",
    "TOKENSTATUS_ERROR_KEYWORD",
    "TOKENSTATUS_UNKNOWN_SYS_KEYWORD",
    "TOKENSTATUS_CONFLICTING_PARM",
    "TOKENSTATUS_INCONSISTENT_RF_PARAMETER",
    "TOKENSTATUS_INCONSISTENT_MSTYPE_PARAMETER",
    "TOKENSTATUS_CONDITION_CHECK_FAILED",
    "TOKENSTATUS_INVALID",
};

// Example: TokenStatusName(20) with N = 16 fails the bound check and returns names[15], which is
// TOKENSTATUS_INVALID.
template <std::size_t N> const char *Capped(const std::array<const char *, N> &names, int status) {
    // Negative values never come from the engine; they show as the last name too.
    if (status < 0 || static_cast<std::size_t>(status) >= N) {
        return names[N - 1];
    }
    return names[static_cast<std::size_t>(status)];
}
} // namespace

const char *ReadStatusName(int status) { return Capped(kReadNames, status); }
const char *TokenStatusName(int status) { return Capped(kTokenNames, status); }

} // namespace vrdn::sysparm
