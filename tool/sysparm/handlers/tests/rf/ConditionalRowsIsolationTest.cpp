#include <gtest/gtest.h>

#include <algorithm>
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

constexpr const char *kChips[] = {"SMARTi+",      "SMARTiDC+", "SKYWORKS",  "SiLABS",    "SMARTiPM",
                                  "SiLABS_Aero2", "SMARTiSD2", "SMARTiSD3", "SMARTiPM2", "VDX5810",
                                  "VDX5812",      "NXP_4228",  "SR_3100"};

int Process(CompilerState &state, std::vector<std::string> words) {
    std::vector<char *> tokens;
    for (std::string &w : words) {
        tokens.push_back(w.data());
    }
    int position = 0;
    return ProcessToken(state, tokens.data(), static_cast<int>(tokens.size()), &position);
}

// The top of a row's range, as its format reads the bounds.
std::string TopValue(const KeywordEntry &row) {
    switch (row.format) {
    case FORMAT_S16:
    case FORMAT_S16_ARRAY:
        return std::to_string(static_cast<int16_t>(row.upperBound));
    case FORMAT_U32:
    case FORMAT_U32_ARRAY:
        return std::to_string(static_cast<uint32_t>(row.upperBound));
    default:
        return std::to_string(static_cast<uint16_t>(row.upperBound));
    }
}

uint32_t ElementBytes(const KeywordEntry &row) {
    return row.format == FORMAT_U32 || row.format == FORMAT_S32 || row.format == FORMAT_U32_ARRAY ? 4u : 2u;
}

// Every conditional direct row, after an RFIC line that allows it, changes
// bytes of one image only, within its own width, and no byte another of
// them changes; the RFIC line itself is read through its handler.
TEST(ConditionalRowsIsolation, EachRowAfterAChipThatAllowsIt) {
    std::map<std::size_t, std::string> owner;
    int checked = 0;
    for (uint16_t r = 0; r < kKeywordRows; ++r) {
        const KeywordEntry &row = SysparmKeywordTable[r];
        if (!row.IsDirect() || row.usage != USAGE_CONDITIONAL) {
            continue;
        }
        CompilerState state;
        LoadDefaultSysparm(state);
        bool allowed = CheckParmCondition(state, r) == 0;
        for (const char *chip : kChips) {
            if (allowed) {
                break;
            }
            ASSERT_EQ(Process(state, {"RFIC", chip}), 0) << chip;
            allowed = CheckParmCondition(state, r) == 0;
        }
        ASSERT_TRUE(allowed) << row.name;
        const std::vector<uint8_t> baseline = state.area;
        const int values = row.format == FORMAT_STRING ? 1 : row.paramCount;
        std::vector<std::string> words(1, row.name);
        words.insert(words.end(), static_cast<std::size_t>(values), TopValue(row));
        ASSERT_EQ(Process(state, words), 0) << row.name;
        // The first and the last byte the line changed, from both ends.
        const auto front = std::mismatch(baseline.begin(), baseline.end(), state.area.begin());
        ASSERT_NE(front.first, baseline.end()) << row.name;
        const auto back = std::mismatch(baseline.rbegin(), baseline.rend(), state.area.rbegin());
        const auto lo = static_cast<std::size_t>(front.first - baseline.begin());
        const auto hi = static_cast<std::size_t>(baseline.rend() - back.first) - 1;
        const std::size_t imageEnd = lo >= 0x20000 ? 0x20000 + 5910 : 72240;
        EXPECT_LT(hi, imageEnd) << row.name;
        EXPECT_LT(hi - lo, ElementBytes(row) * static_cast<uint32_t>(values)) << row.name;
        for (std::size_t b = lo; b <= hi; ++b) {
            if (baseline[b] != state.area[b] && !owner.emplace(b, row.name).second) {
                ADD_FAILURE() << row.name << " and " << owner[b] << " share byte " << b;
            }
        }
        ++checked;
    }
    // 32 rows need a chip setting first; 19 hold with the default type (HANDSET).
    EXPECT_EQ(checked, 51);
}

} // namespace
} // namespace vrdn::sysparm
