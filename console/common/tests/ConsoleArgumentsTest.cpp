/*
 * Pins down the argument parsers and string helpers that the console programs share. Each row
 * gives one text and what the hex, integer and decimal readers must return. A reader returns a
 * value only when the whole text, apart from surrounding whitespace, is a number in its base and
 * range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console/ConsoleArguments.h"

using namespace vrdn::console;

TEST(ConsoleArgumentsTest, NumbersReadWholeInTheirBaseOrNotAtAll) {
    using Hex = std::optional<uint32_t>;
    // none marks a text that the reader must refuse.
    const Hex none;
    struct Case {
        const char *text;
        Hex hex;
        Hex integer;
        std::optional<int> decimal;
    };
    // '010' reads as 0x10 in hex, 8 as an integer because of the leading 0, and 10 as a decimal;
    // '08' has no octal reading, so only ReadInteger refuses it. '4294967295' fits uint32 as an
    // integer but is too many hex digits. '2147483648' passes ReadInteger but exceeds int for
    // ReadDecimal, while '-2147483648' is accepted only by ReadDecimal. '12abc' is a whole hex
    // number only, and '12 34' and '0x-1' are refused by all three readers.
    const Case cases[] = {
        {"10", 0x10, 10, 10},
        {"0x10", 0x10, 0x10, std::nullopt},
        {"0X1f", 0x1F, 0x1F, std::nullopt},
        {"010", 0x10, 8, 10},
        {"0", 0, 0, 0},
        {"08", 0x08, none, 8},
        {"ff", 0xFF, none, std::nullopt},
        {"0xFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF, std::nullopt},
        {"4294967295", none, 0xFFFFFFFF, std::nullopt},
        {"0x100000000", none, none, std::nullopt},
        {"2147483647", none, 2147483647, 2147483647},
        {"-2147483648", none, none, -2147483647 - 1},
        {"2147483648", none, 2147483648u, std::nullopt},
        {" 12\t", 0x12, 12, 12},
        {"-3", none, none, -3},
        {"+3", none, none, 3},
        {"zz", none, none, std::nullopt},
        {"zzz", none, none, std::nullopt},
        {"nope", none, none, std::nullopt},
        {"qq", none, none, std::nullopt},
        {"", none, none, std::nullopt},
        {"   ", none, none, std::nullopt},
        {"0x", none, none, std::nullopt},
        {"12abc", 0x12ABC, none, std::nullopt},
        {"12 34", none, none, std::nullopt},
        {"1g", none, none, std::nullopt},
        {"0x-1", none, none, std::nullopt},
    };
    // Each message carries the text, so a failing row names itself.
    for (const Case &c : cases) {
        EXPECT_EQ(ReadHex(c.text), c.hex) << c.text;
        EXPECT_EQ(ReadInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(ReadDecimal(c.text), c.decimal) << c.text;
    }
}

// A name of 15 characters fits and one of 16 does not. The copy keeps at most the limit it is
// given and is held to the field: a limit of 40 still yields the first 15 letters.
TEST(ConsoleArgumentsTest, PortNamesFitBelowSixteenAndAreCutToTheLimit) {
    EXPECT_TRUE(PortNameFits("123456789012345"));
    EXPECT_FALSE(PortNameFits("1234567890123456"));

    char field[kPortNameField];
    CopyPortName(field, "ABCDEFGHIJKLMNOPQRS", 15);
    EXPECT_EQ(std::string(field), "ABCDEFGHIJKLMNO");
    CopyPortName(field, "COM5", 15);
    EXPECT_EQ(std::string(field), "COM5");
    CopyPortName(field, "ABCDEFGHIJKLMNOPQRS", 40);
    EXPECT_EQ(std::string(field), "ABCDEFGHIJKLMNO");
}

// BeginsWith is exact and the IgnoringCase forms ignore case. A word shorter than the prefix never
// begins with it.
TEST(ConsoleArgumentsTest, WordsCompareAsTheProgramsCompareThem) {
    EXPECT_TRUE(EqualsIgnoringCase("SWAP", "swap"));
    EXPECT_FALSE(EqualsIgnoringCase("swapped", "swap"));
    EXPECT_TRUE(BeginsWith("-d3", "-d"));
    EXPECT_FALSE(BeginsWith("-D", "-d"));
    EXPECT_TRUE(BeginsWithIgnoringCase("ONward", "on"));
    EXPECT_FALSE(BeginsWith("o", "on"));
}
