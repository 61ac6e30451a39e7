// The speed texts, codes and rates a port record carries.

#include <gtest/gtest.h>

#include "sorvind/SpeedCodes.h"

namespace {

// Only the exact listed spellings map to codes. Trailing or leading spaces, suffixes, bare numbers
// and the empty string all give 0.
TEST(SpeedCodesTest, TextsGiveTheirCodesAndNothingElseMatches) {
    const struct {
        const char *text;
        int code;
    } cases[] = {
        {"115k", 0x88}, {"115K", 0x88}, {"230k", 0x89}, {"230K", 0x89}, {"460k", 0x8A}, {"460K", 0x8A},
        {"921k", 0x8B}, {"921K", 0x8B}, {"3m", 0x8D},   {"3M", 0x8D},   {"812k", 0x93}, {"812K", 0x93},
        {"115", 0},     {"115k ", 0},   {"921kb", 0},   {" 3m", 0},     {"", 0},        {"1200", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sorvind::TOOL_StrToComportBaudRate(c.text), c.code) << '"' << c.text << '"';
    }
    // A null text is refused before any comparison is made.
    EXPECT_EQ(sorvind::TOOL_StrToComportBaudRate(nullptr), 0);
}

// Codes with no table row give rate 0. 0x8D gives 1200, but 1200 does not map back, so only five
// rates round-trip.
TEST(SpeedCodesTest, CodesMapToRatesAndOnlyFiveRatesMapBack) {
    const struct {
        int code;
        uint32_t rate;
    } codes[] = {{0x88, 115200}, {0x89, 230400}, {0x8A, 460800}, {0x8B, 921600}, {0x8D, 1200},
                 {0x93, 812000}, {0x8C, 0},      {0x8E, 0},      {0x92, 0},      {0x00, 0}};
    for (const auto &c : codes) {
        // The code is printed in hex in the failure message so it matches the table's notation.
        EXPECT_EQ(sorvind::SpeedCodeToBaud(uint8_t(c.code)), c.rate) << std::hex << c.code;
    }
    const struct {
        uint32_t rate;
        int code;
    } rates[] = {{115200, 0x88}, {230400, 0x89}, {460800, 0x8A}, {812000, 0x93},
                 {921600, 0x8B}, {1200, 0},      {3000000, 0},   {9600, 0}};
    for (const auto &r : rates) {
        EXPECT_EQ(sorvind::BaudToSpeedCode(r.rate), r.code) << r.rate;
    }
}

} // namespace
