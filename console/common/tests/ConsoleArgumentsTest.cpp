#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/ConsoleArguments.h"

using namespace vrdn::console;

TEST(ConsoleArgumentsTest, NumbersReadAsTheirFormatsDo) {
    struct Case {
        const char *text;
        uint32_t hex;
        uint32_t integer;
    };
    const Case cases[] = {
        {"10", 0x10, 10},
        {"0x10", 0x10, 0x10},
        {"010", 0x10, 8},
        {"ff", 0xFF, 0},
        {"0xFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {"zz", 0, 0},
        {"", 0, 0},
        {"12abc", 0x12ABC, 12},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReadHex(c.text), c.hex) << c.text;
        EXPECT_EQ(ReadInteger(c.text), c.integer) << c.text;
    }
}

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

TEST(ConsoleArgumentsTest, WordsCompareAsTheProgramsCompareThem) {
    EXPECT_TRUE(EqualsIgnoringCase("SWAP", "swap"));
    EXPECT_FALSE(EqualsIgnoringCase("swapped", "swap"));
    EXPECT_TRUE(BeginsWith("-d3", "-d"));
    EXPECT_FALSE(BeginsWith("-D", "-d"));
    EXPECT_TRUE(BeginsWithIgnoringCase("ONward", "on"));
    EXPECT_FALSE(BeginsWith("o", "on"));
}
