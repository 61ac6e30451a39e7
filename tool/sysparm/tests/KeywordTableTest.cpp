/*
 * Pins down the contents of SysparmKeywordTable and the lookups built on it. It checks totals by
 * format and usage, selected rows field by field, the control and leading rows, the keyword id
 * ranges, the conditional rows, exact-match LookupKeyword, and HandlerFor. Row resolves names
 * through LookupKeyword, so most tests also depend on the index matching the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "HandlerDispatch.h"
#include "KeywordIndex.h"
#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {
namespace {

// A name that is not found fails the test; at(0xFFFF) then throws std::out_of_range rather than
// reading past the 1132 rows.
const KeywordEntry &Row(const char *name) {
    uint16_t row = 0xFFFF;
    EXPECT_NE(LookupKeyword(name, &row), 0) << name;
    return SysparmKeywordTable.at(row);
}

// The composition of the whole table, counted over a dump of its rows.
TEST(KeywordTable, Totals) {
    std::map<int, int> formats;
    std::map<int, int> usages;
    int repeatable = 0;
    int anyCount = 0;
    int independent = 0;
    int dependent = 0;
    for (const KeywordEntry &row : SysparmKeywordTable) {
        ++formats[row.format];
        ++usages[row.usage];
        repeatable += row.multiple != 0 ? 1 : 0;
        // Rows with a paramCount of 128 or more are counted apart from fixed-count rows.
        anyCount += row.paramCount >= 128 ? 1 : 0;
        // Formats 0, 5 and 6 are the ones COMMENT, MSTYPE/RFIC and END/ERROR carry below; the
        // other 1132 - 1 - 616 - 2 = 513 rows write straight into an image, the same 513 direct
        // rows IsolationTest walks.
        const bool direct = row.format != 0 && row.format != 5 && row.format != 6;
        if (direct) {
            (row.target.image == ImageKind::Dependent ? dependent : independent) += 1;
        }
    }
    EXPECT_EQ(SysparmKeywordTable.size(), 1132u);
    const std::map<int, int> expectedFormats = {{0, 1}, {1, 295}, {2, 106}, {3, 43}, {4, 1}, {5, 616},
                                                {6, 2}, {7, 54},  {8, 8},   {9, 1},  {11, 5}};
    // The format counts sum to 1132, as do the usage counts (11+341+188+531+61).
    EXPECT_EQ(formats, expectedFormats);
    const std::map<int, int> expectedUsages = {{0, 11}, {1, 341}, {2, 188}, {3, 531}, {4, 61}};
    EXPECT_EQ(usages, expectedUsages);
    EXPECT_EQ(repeatable, 146);
    EXPECT_EQ(anyCount, 92);
    EXPECT_EQ(independent, 506);
    // 506 independent plus 7 dependent rows make up the 513 direct rows.
    EXPECT_EQ(dependent, 7);
}

TEST(KeywordTable, TellingRows) {
    struct Case {
        const char *name;
        int id;
        int usage;
        int count;
        int format;
        int32_t lower;
        int32_t upper;
        ImageKind image;
        uint32_t offset;
    };
    // Short names keep the table of cases readable.
    const auto I = ImageKind::Independent;
    const auto Dp = ImageKind::Dependent;
    const Case cases[] = {
        {"SYSPARM_FILE_VERSION", 895, 3, 1, 1, 0, 65535, I, 71652},
        {"FREQ_DAC_SHIFT", 107, 3, 1, 2, -32, 32, Dp, 14},
        {"FREQ_DAC_MULT", 106, 3, 1, 2, -32768, 32767, Dp, 12},
        {"FREQ_DAC_LSB", 111, 3, 1, 2, -32768, 32767, Dp, 16},
        {"FREQ_DAC_ZERO", 114, 3, 1, 2, -32768, 32767, Dp, 530},
        {"CDAC", 21, 4, 1, 1, 0, 255, Dp, 5882},
        {"BATT_ACTUALLOWVOLT", 385, 4, 1, 1, 0, 65535, Dp, 5890},
        {"BATT_ACTUAL4P2VOLT", 384, 4, 1, 1, 0, 65535, Dp, 5892},
        {"MIN_TARGETSIR_UNGUIDED", 1007, 2, 1, 4, INT32_MIN, INT32_MAX, I, 71564},
        {"AP_SLEEP_TIME", 989, 1, 1, 3, 1, 200000, I, 72220},
        {"TEST_FREQ_GSM", 1024, 1, 8, 7, 0, 65535, I, 71586},
        {"BFI_SNR_TH_DB16_WHOLE_SET", 823, 3, 14, 8, -32768, 32767, I, 34424},
        {"FRASKEL_PI_PARMS", 993, 1, 31, 9, 0, -1, I, 44448},
        {"DEFAULT_ENABLED_LOGIDS", 297, 1, 1, 11, 0, 256, I, 26702},
        {"DEFAULT_AT_DEVICE", 996, 1, 1, 11, 0, 2, I, 44578},
        {"DEFAULT_LOG_PORT", 997, 1, 1, 11, 0, 2, I, 44580},
        {"DEFAULT_GPS_PORT", 998, 1, 1, 11, 0, 2, I, 44582},
        {"DEFAULT_BT_PORT", 999, 1, 1, 11, 0, 2, I, 44584},
        {"RXSAMP_CNT", -1, 1, 1, 1, 15, 77, I, 72122},
        {"TXPWR_CUTBACK", -1, 1, 4, 7, 0, 10, I, 72124},
        {"FRAME_CNT", -1, 3, 1, 1, 0, 63, I, 23546},
        {"RX_RF_INIT_TIME", -1, 4, 1, 1, 0, 8191, I, 23580},
        {"TX_RF_INIT_B_MODE", 64, 4, 1, 3, 0, -1, I, 23584},
        {"RF_SHUTDOWN", 102, 4, 1, 3, 0, -1, I, 44340},
        {"ECHO_DUAL_EC_DT_WINDOW_SIZE", -1, 3, 1, 1, 1, 65535, I, 34924},
        {"FF_FREQ_DEROT_8PSK_ENABLE", -1, 3, 1, 1, 0, 32767, I, 72228},
        {"SAIC_BEC_BIAS_AMR_WHOLE_SET", -1, 3, 14, 7, 0, 65535, I, 34082},
        {"MIXED_TRDR_ADJUST", -1, 3, 2, 8, -32768, 32767, I, 44304},
        {"ACTIVE_CINDEX_LIMIT", -1, 0, 1, 1, 1, 7, I, 27078},
    };
    for (const auto &c : cases) {
        const KeywordEntry &row = Row(c.name);
        // An id of -1 in a case means the id is not checked, only the other fields.
        if (c.id >= 0) {
            EXPECT_EQ(row.keywordId, c.id) << c.name;
        }
        EXPECT_EQ(row.usage, c.usage) << c.name;
        EXPECT_EQ(row.paramCount, c.count) << c.name;
        EXPECT_EQ(row.format, c.format) << c.name;
        EXPECT_EQ(row.lowerBound, c.lower) << c.name;
        EXPECT_EQ(row.upperBound, c.upper) << c.name;
        EXPECT_EQ(row.target.image, c.image) << c.name;
        EXPECT_EQ(row.target.offset, c.offset) << c.name;
    }
}

TEST(KeywordTable, ControlRowsAndFirstRows) {
    struct Case {
        const char *name;
        int id;
        int format;
    };
    const Case cases[] = {
        {"MSTYPE", 1, 5}, {"END", 2, 6}, {"ERROR", 3, 6}, {"COMMENT", 4, 0}, {"RFIC", 31, 5}};
    for (const auto &c : cases) {
        EXPECT_EQ(Row(c.name).keywordId, c.id) << c.name;
        EXPECT_EQ(Row(c.name).format, c.format) << c.name;
    }
    const char *obsolete[] = {"FREQ_IF",
                              "AGC_MULT_GAIN_IDLE",
                              "AGC_MULT_GAIN_DCH",
                              "SHARED_MEM_VERSION",
                              "TRACE_DATA_ON",
                              "VPU_INTERRUPT",
                              "VPU_DELTA",
                              "VPU_ADD_DELTA",
                              "VPU_DISTANCE_WAIT",
                              "ACTIVE_CINDEX_LIMIT",
                              "FREQ_DAC_SEARCH_STEP_SIZE"};
    // Totals counts eleven usage-0 rows, and these are exactly the first eleven rows, in this
    // order.
    for (std::size_t i = 0; i < std::size(obsolete); ++i) {
        EXPECT_STREQ(SysparmKeywordTable[i].name, obsolete[i]);
        EXPECT_EQ(SysparmKeywordTable[i].usage, 0);
    }
    // Index 1131 is the last of the 1132 rows.
    EXPECT_STREQ(SysparmKeywordTable[1131].name, "TXOLC_CONVERT_8PSK_START");
}

// Ids: 1..1186, unique but for 309 and 310 (two rows each); the register,
// audio and table-start rows in their ranges.
TEST(KeywordTable, Ids) {
    std::map<int, int> uses;
    for (const KeywordEntry &row : SysparmKeywordTable) {
        EXPECT_GE(row.keywordId, 1) << row.name;
        EXPECT_LE(row.keywordId, 1186) << row.name;
        ++uses[row.keywordId];
    }
    for (const auto &[id, n] : uses) {
        // With 309 and 310 used twice each, the 1132 rows carry 1130 distinct ids.
        EXPECT_EQ(n, id == 309 || id == 310 ? 2 : 1) << id;
    }
    // Rows whose ids sit at set places, including the two that took ids other rows gave up.
    const std::pair<const char *, int> given[] = {
        {"PMU_REG_0x00_PMUID", 399},
        {"PMU_REG_0x54_PWMLEDCTRL3", 484},
        {"PMU_REG_0x59_PWMLEDCTRL8", 489},
        {"PMU_REG_0xDB_PDCMPSYN5", 618},
        {"LDO_AN1AN2_VALUE", 389},
        {"LDO_AX2_VALUE", 397},
        {"PMU_USB_RC_CURRENT", 398},
        {"MS_OPMODE", 375},
        {"SIM_PROFILE", 378},
        {"FFS_SD_SLOT_NUM", 379},
        {"MS_PREF_SERVICE", 380},
        {"PRAM_WRITE_START", 1176},
        {"TXOLC_CONVERT_8PSK_START", 1186},
        {"TX_PROFILE_UP0", 343},
        {"TX_PROFILE_UP1", 344},
        {"TX_PROFILE_UP2", 345},
        {"TX_PROFILE_UP3", 346},
        {"TX_PROFILE_UP4", 347},
        {"TX_PROFILE_UP5", 348},
        {"TX_PROFILE_DN0", 349},
        {"TX_PROFILE_DN1", 350},
        {"TX_PROFILE_DN2", 351},
        {"TX_PROFILE_DN3", 352},
        {"TX_PROFILE_DN4", 353},
        {"TX_PROFILE_DN5", 354},
        {"MIXED_TX_PROFILE_UP", 355},
        {"MIXED_TX_PROFILE_DN", 356},
        {"TX_POWER_ADJUST", 897},
        // The rows that held those ids take the ones they left.
        {"RFCAL_TX_PED_THRESHOLD", 357},
        {"MST_BFI_TH_WHOLE_SET", 926},
    };
    for (const auto &[name, id] : given) {
        EXPECT_EQ(Row(name).keywordId, id) << name;
    }
    int audio = 0;
    for (const KeywordEntry &row : SysparmKeywordTable) {
        // Audio handler rows are counted by their handler, and every one must keep its id within
        // 621 to 1175.
        if (row.target.handler == HandlerId::AudioParm) {
            ++audio;
            EXPECT_GE(row.keywordId, 621) << row.name;
            EXPECT_LE(row.keywordId, 1175) << row.name;
        }
    }
    EXPECT_EQ(audio, 233);
}

// Conditional rows only work when their id has a condition.
TEST(KeywordTable, ConditionalRowsHaveConditionIds) {
    // Listed ids plus the ranges 300 to 315 and 381 to 388 below, 64 in all.
    std::set<int> conditionIds = {19,  20,  21,  46,  49,  50,  51,  52,  53,  54,  55,  56, 57, 58,
                                  59,  62,  63,  64,  65,  66,  67,  76,  77,  80,  81,  82, 99, 100,
                                  101, 102, 105, 117, 338, 339, 741, 742, 743, 744, 745, 746};
    for (int id = 300; id <= 315; ++id) {
        conditionIds.insert(id);
    }
    for (int id = 381; id <= 388; ++id) {
        conditionIds.insert(id);
    }
    std::set<std::string> conditionalHandlers;
    for (const KeywordEntry &row : SysparmKeywordTable) {
        // Each usage-4 row must carry one of these ids, and the format-5 rows among them must be
        // exactly the ten handler names expected below.
        if (row.usage == 4) {
            EXPECT_TRUE(conditionIds.count(row.keywordId)) << row.name;
            if (row.format == 5) {
                conditionalHandlers.insert(row.name);
            }
        }
    }
    const std::set<std::string> expected = {
        "SMARTI_PM_LUXO",   "TX_2SLOT_ACTION_SEQ", "TX_3SLOT_ACTION_SEQ", "TX_4SLOT_ACTION_SEQ",
        "TX_OLC_PARM",      "TXOLC_CONVERT_8PSK",  "TXPLL_OFFSET",        "FREQ_INVERSION",
        "BATT_LEVEL_TABLE", "BATT_TEMP_TABLE"};
    EXPECT_EQ(conditionalHandlers, expected);
    // BATT_ENABLE is usage 3, so it is not conditional, even though battery table rows are.
    EXPECT_EQ(Row("BATT_ENABLE").usage, 3);
}

// LookupKeyword returns the row's keyword id, or 0 on a miss; it matches whole names only, with
// case sensitivity, treats empty and null names as misses, and leaves the row out-parameter alone
// on a miss.
TEST(KeywordIndex, ExactCaseSensitiveLookup) {
    uint16_t row = 7;
    EXPECT_EQ(LookupKeyword("cdac", &row), 0);
    EXPECT_EQ(row, 7); // untouched on a miss
    EXPECT_EQ(LookupKeyword("CDAC ", &row), 0);
    EXPECT_EQ(LookupKeyword("", &row), 0);
    EXPECT_EQ(LookupKeyword(nullptr, &row), 0);
    // Every name finds its own index, which also proves the names unique, since a duplicate would
    // resolve to the first index holding it.
    for (std::size_t i = 0; i < SysparmKeywordTable.size(); ++i) {
        uint16_t found = 0;
        ASSERT_EQ(LookupKeyword(SysparmKeywordTable[i].name, &found), SysparmKeywordTable[i].keywordId);
        ASSERT_EQ(found, i);
    }
}

// A set of a handler row without its handler answers 213; no row is left so.
TEST(HandlerDispatch, EveryHandlerRowHasItsHandler) {
    for (const KeywordEntry &row : SysparmKeywordTable) {
        if (row.format == FORMAT_HANDLER) {
            EXPECT_NE(HandlerFor(row.target.handler), nullptr) << row.name;
        }
    }
}

// The None id, the Count end marker and an id beyond it all map to no handler.
TEST(HandlerDispatch, RowsWithoutAHandlerAreRepresentable) {
    EXPECT_EQ(HandlerFor(HandlerId::None), nullptr);
    EXPECT_EQ(HandlerFor(HandlerId::Count), nullptr);
    EXPECT_EQ(HandlerFor(static_cast<HandlerId>(999)), nullptr);
}

} // namespace
} // namespace vrdn::sysparm
