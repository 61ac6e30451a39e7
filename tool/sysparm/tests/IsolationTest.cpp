/*
 * Loads the default parameters, then feeds each direct keyword row through ProcessToken as a
 * one-line token list and compares the whole area with the defaults. The changed bytes must lie in
 * one image, fit within the span the row's format allows, and be claimed by no other row.
 * Candidate values are tried until one differs from the default already stored. A map from byte
 * offset to row name carries ownership from row to row across the loop.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CompilerState.h"
#include "ParmCondition.h"
#include "ParmImages.h"
#include "SysparmKeywordTable.h"
#include "TokenEngine.h"

namespace vrdn::sysparm {
namespace {

// Bytes a row may touch: 2 or 4 for scalar formats, element width times paramCount for arrays (a
// 16-bit array of 8 gives 16), and upperBound for any other format.
uint32_t Width(const KeywordEntry &row) {
    switch (row.format) {
    case FORMAT_U16:
    case FORMAT_S16:
        return 2;
    case FORMAT_U32:
    case FORMAT_S32:
        return 4;
    case FORMAT_U16_ARRAY:
    case FORMAT_S16_ARRAY:
        return 2u * row.paramCount;
    case FORMAT_U32_ARRAY:
        return 4u * row.paramCount;
    default:
        return static_cast<uint32_t>(row.upperBound);
    }
}

// Candidate values inside the row's bounds, as the row's format reads them.
std::vector<std::string> Candidates(const KeywordEntry &row) {
    // A string row gets a single fixed text.
    if (row.format == FORMAT_STRING) {
        return {"Z"};
    }
    // Bounds are stored as int32, so they are recast the way the format reads them; an unsigned
    // 32-bit row with upperBound -1 becomes 4294967295.
    const bool wide = row.format == FORMAT_U32 || row.format == FORMAT_S32 || row.format == FORMAT_U32_ARRAY;
    const bool isSigned =
        row.format == FORMAT_S16 || row.format == FORMAT_S16_ARRAY || row.format == FORMAT_S32;
    int64_t lo = row.lowerBound;
    int64_t hi = row.upperBound;
    if (!wide) {
        lo = isSigned ? static_cast<int16_t>(lo) : static_cast<uint16_t>(lo);
        hi = isSigned ? static_cast<int16_t>(hi) : static_cast<uint16_t>(hi);
    } else if (!isSigned) {
        lo = static_cast<uint32_t>(lo);
        hi = static_cast<uint32_t>(hi);
    }
    // The order is hi, lo+1, lo, then the midpoint, so a value equal to the default gets passed
    // over; bounds 0 and 65535 give "65535", "1", "0", "32767".
    return {std::to_string(hi), std::to_string(lo + 1), std::to_string(lo), std::to_string((lo + hi) / 2)};
}

// Every direct row, given one line with a value its image does not hold yet,
// changes bytes of one image only, within its own width, and no byte that
// another row changes. Rows that need an RF chip setting wait for it.
TEST(Isolation, EveryDirectRowChangesOnlyItsOwnBytes) {
    CompilerState state;
    LoadDefaultSysparm(state);
    const std::vector<uint8_t> baseline = state.area;
    std::map<std::size_t, std::string> owner;
    int checked = 0;
    for (uint16_t r = 0; r < kKeywordRows; ++r) {
        const KeywordEntry &row = SysparmKeywordTable[r];
        // Conditional rows whose condition fails on the default image (a nonzero status) are
        // skipped; these are the 32 that the final count leaves out.
        if (!row.IsDirect() || (row.usage == USAGE_CONDITIONAL && CheckParmCondition(state, r) != 0)) {
            continue;
        }
        std::vector<std::size_t> changed;
        for (const std::string &value : Candidates(row)) {
            // Each attempt starts from the defaults, so the diff shows only this line's effect.
            state.area = baseline;
            std::vector<std::string> words(1, row.name);
            // A string row takes one value token; every other row repeats the candidate paramCount
            // times.
            const int values = row.format == FORMAT_STRING ? 1 : row.paramCount;
            words.insert(words.end(), static_cast<std::size_t>(values), value);
            // ProcessToken takes mutable char pointers, which point into words and stay valid for
            // this iteration only.
            std::vector<char *> tokens;
            for (std::string &w : words) {
                tokens.push_back(w.data());
            }
            int position = 0;
            ASSERT_EQ(ProcessToken(state, tokens.data(), static_cast<int>(tokens.size()), &position), 0)
                << row.name << " " << value;
            changed.clear();
            for (std::size_t i = 0; i < baseline.size(); ++i) {
                if (state.area[i] != baseline[i]) {
                    changed.push_back(i);
                }
            }
            // The first candidate that changes any byte is the one judged.
            if (!changed.empty()) {
                break;
            }
        }
        ASSERT_FALSE(changed.empty()) << row.name;
        // The scan runs in ascending order, so front and back bound the changed span.
        EXPECT_LT(changed.back() - changed.front(), Width(row)) << row.name;
        // The independent image covers bytes 0 to 72239 and the dependent image 0x20000 to
        // 0x20000+5909; a row's bytes may not straddle them.
        const bool dependent = changed.front() >= 0x20000;
        EXPECT_EQ(dependent, changed.back() >= 0x20000) << row.name;
        EXPECT_LT(changed.back(), dependent ? 0x20000u + 5910u : 72240u) << row.name;
        for (const std::size_t b : changed) {
            // emplace fails when an earlier row already owns the byte, and the message names that
            // row.
            const auto [it, fresh] = owner.emplace(b, row.name);
            EXPECT_TRUE(fresh) << row.name << " and " << it->second << " share byte " << b;
        }
        ++checked;
    }
    // 513 direct rows less the 32 that need an RF chip setting first.
    EXPECT_EQ(checked, 481);
}

} // namespace
} // namespace vrdn::sysparm
