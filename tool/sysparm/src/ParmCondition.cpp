/*
 * Decides whether a conditional keyword row is allowed, or required, by values already in the
 * independent image. ConditionOf maps a row's keyword id to a Condition. Most groups of ids are
 * allowed only for listed values of the word at kRfIcOffset, and two id ranges only when the word
 * at kMsTypeOffset is 0. Any other id has no condition. CheckParmCondition turns this into a token
 * status for a line, and IsConditionalParmRequired uses it to decide whether an unread row is
 * missing.
 */
#include "ParmCondition.h"

#include <initializer_list>

#include "ParseStatus.h"
#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {

namespace {
struct Condition {
    bool known = false; // the id has a condition
    bool holds = false;
    int failure = TOKENSTATUS_CONDITION_CHECK_FAILED;
};

bool In(int value, std::initializer_list<int> set) {
    for (const int v : set) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

Condition ConditionOf(CompilerState &state, int id) {
    // An image word that cannot be read counts as 0, so an unreadable MSTYPE word satisfies the
    // MSTYPE condition.
    const int rfic = state.Independent().GetU16(kRfIcOffset).value_or(0);
    const int mstype = state.Independent().GetU16(kMsTypeOffset).value_or(0);
    auto rf = [rfic](std::initializer_list<int> allowed) {
        return Condition{true, In(rfic, allowed), TOKENSTATUS_INCONSISTENT_RF_PARAMETER};
    };
    if (In(id, {19, 20, 21})) {
        return rf({5, 6, 7, 10, 11, 13});
    }
    if (id == 46) {
        return rf({5});
    }
    if (In(id, {49, 52, 53, 54, 741, 742, 743})) {
        return rf({5, 7, 8, 9, 10, 11, 13});
    }
    if (In(id, {50, 51})) {
        return rf({5, 7, 8, 10, 11});
    }
    if (In(id, {55, 56, 57, 80, 81, 82, 338, 339, 744, 745, 746})) {
        return rf({5, 9, 10, 11, 12, 13});
    }
    if (In(id, {58, 59})) {
        return rf({5, 9, 10, 11, 13});
    }
    if (id >= 62 && id <= 67) {
        return rf({8});
    }
    if (In(id, {76, 77, 117})) {
        return rf({11});
    }
    if (id >= 99 && id <= 102) {
        return rf({2, 5, 7, 8, 9, 10, 11, 12, 13});
    }
    if (id == 105) {
        return rf({2});
    }
    if ((id >= 300 && id <= 315) || (id >= 381 && id <= 388)) {
        return Condition{true, mstype == 0, TOKENSTATUS_INCONSISTENT_MSTYPE_PARAMETER};
    }
    return Condition{};
}
} // namespace

int CheckParmCondition(CompilerState &state, uint16_t row) {
    const Condition c = ConditionOf(state, SysparmKeywordTable.at(row).keywordId);
    if (!c.known) {
        return TOKENSTATUS_CONDITION_CHECK_FAILED;
    }
    return c.holds ? TOKENSTATUS_GOOD : c.failure;
}

bool IsConditionalParmRequired(CompilerState &state, uint16_t row) {
    const Condition c = ConditionOf(state, SysparmKeywordTable.at(row).keywordId);
    // A row whose id has no condition, or whose condition fails, is never reported missing.
    return c.known && c.holds;
}

} // namespace vrdn::sysparm
