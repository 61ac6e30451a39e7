#pragma once
#include <cstdint>

namespace vrdn::sysparm {

// What the line reader says about one line.
enum ReadStatus : int {
    READSTATUS_GOOD = 0,
    READSTATUS_EOF = 1,
    READSTATUS_TOO_MANY_TOKENS = 2,
    READSTATUS_INCLUDE_SYNTAX = 3,
    READSTATUS_INCLUDE_TOODEEP = 4,
    READSTATUS_INVALID = 5,
};

// What the token engine and the keyword handlers say about one line.
enum TokenStatus : int {
    TOKENSTATUS_GOOD = 0,
    TOKENSTATUS_EOF = 1,
    TOKENSTATUS_BAD_KEYWORD = 2,
    TOKENSTATUS_WRONG_NUM_OF_PARMS = 3,
    TOKENSTATUS_TOO_MANY_PARMS = 4,
    TOKENSTATUS_TOO_FEW_PARMS = 5,
    TOKENSTATUS_OUT_OF_RANGE_PARM = 6,
    TOKENSTATUS_UNRECOGNIZED_PARM = 7,
    TOKENSTATUS_TOO_MANY_CMDS = 8,
    TOKENSTATUS_ERROR_KEYWORD = 9,
    TOKENSTATUS_UNKNOWN_SYS_KEYWORD = 10,
    TOKENSTATUS_CONFLICTING_PARM = 11,
    TOKENSTATUS_INCONSISTENT_RF_PARAMETER = 12,
    TOKENSTATUS_INCONSISTENT_MSTYPE_PARAMETER = 13,
    TOKENSTATUS_CONDITION_CHECK_FAILED = 14,
    TOKENSTATUS_INVALID = 15,
};

// Report names; values above the last name show as the last one.
const char *ReadStatusName(int status);
const char *TokenStatusName(int status);

} // namespace vrdn::sysparm
