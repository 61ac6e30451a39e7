// Names from profiles and variants files, matched without regard to case.

#include <gtest/gtest.h>

#include "PathText.h"

namespace {

struct NameCase {
    const char *a;
    const char *b;
    bool equal;
};

class EqualIgnoringCaseTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EqualIgnoringCaseTest, WholeNamesOnly) {
    const NameCase &c = GetParam();
    EXPECT_EQ(kestrant::EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(kestrant::EqualIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
}

INSTANTIATE_TEST_SUITE_P(Cases, EqualIgnoringCaseTest,
                         ::testing::Values(NameCase{"uboot", "uboot", true}, NameCase{"UBoot", "uBOOT", true},
                                           NameCase{"", "", true}, NameCase{"boot", "boot1", false},
                                           NameCase{"", "a", false}, NameCase{"boot", "boo", false},
                                           NameCase{"boot", "bool", false}));

TEST(IsCommandNameTest, OnlyTheOemEntryInAnyCase) {
    EXPECT_TRUE(kestrant::IsCommandName("oem"));
    EXPECT_TRUE(kestrant::IsCommandName("OEM"));
    EXPECT_TRUE(kestrant::IsCommandName("Oem"));
    EXPECT_FALSE(kestrant::IsCommandName("oem1"));
    EXPECT_FALSE(kestrant::IsCommandName("oe"));
    EXPECT_FALSE(kestrant::IsCommandName("rpmb_oemkey"));
    EXPECT_FALSE(kestrant::IsCommandName(""));
}

} // namespace
