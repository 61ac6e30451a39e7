// Names from profiles and variants files, matched without regard to case.

#include <gtest/gtest.h>

#include "PathText.h"

namespace {

// Checks three text helpers used on profile and variants names: whole-name equality that ignores
// case, reading a hexadecimal number that must fill the whole text, and recognising the command
// entry name. NameCase and HexCase rows each pair an input with its expected outcome, and the
// parameterised tests run every row through the helper.
struct NameCase {
    const char *a;
    const char *b;
    bool equal;
};

class EqualIgnoringCaseTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EqualIgnoringCaseTest, WholeNamesOnly) {
    const NameCase &c = GetParam();
    // Both argument orders are checked, so the equality must be symmetric: "boot" against "boo"
    // fails whichever of the two names comes first.
    EXPECT_EQ(kestrant::EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(kestrant::EqualIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
}

// The empty pair counts as equal. A prefix ("boo", "boot1") does not, and neither does a
// same-length name that differs in its last letter ("bool").
INSTANTIATE_TEST_SUITE_P(Cases, EqualIgnoringCaseTest,
                         ::testing::Values(NameCase{"uboot", "uboot", true}, NameCase{"UBoot", "uBOOT", true},
                                           NameCase{"", "", true}, NameCase{"boot", "boot1", false},
                                           NameCase{"", "a", false}, NameCase{"boot", "boo", false},
                                           NameCase{"boot", "bool", false}));

struct HexCase {
    const char *text;
    bool number;
    uint64_t value;
};

class HexNumberTest : public ::testing::TestWithParam<HexCase> {};

// One reading for the job, the image set and the loaders: a text is a
// number only when it is wholly one; anything else is refused, never 0.
TEST_P(HexNumberTest, ProfileTexts) {
    const HexCase &c = GetParam();
    // 12345 is a sentinel. The second expectation proves the helper always overwrites value,
    // leaving 0 on every refused text rather than the old value.
    uint64_t value = 12345;
    EXPECT_EQ(kestrant::ReadHexNumber(c.text, value), c.number) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
}

// Blanks and tabs around the number are allowed, and the 0x prefix is optional in either case. A
// sign, an inner blank, a repeated prefix or a bare prefix is refused. Overflow is judged on
// value, not on length: a long run of leading zeros before 1 still reads as 1, while 17
// significant hex digits exceed 64 bits and are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexNumberTest,
    ::testing::Values(HexCase{"0x1000", true, 0x1000}, HexCase{"1000", true, 0x1000},
                      HexCase{"  0XfFfF", true, 0xFFFF}, HexCase{" \t0x20 \t", true, 0x20},
                      HexCase{"0x0", true, 0}, HexCase{"0", true, 0},
                      HexCase{"0xFFFFFFFFFFFFFFFF", true, 0xFFFFFFFFFFFFFFFFull},
                      HexCase{"00000000000000000000000000001", true, 1},
                      // Texts that name no number.
                      HexCase{"0x20 trailing", false, 0}, HexCase{"0x12g4", false, 0},
                      HexCase{"zz", false, 0}, HexCase{"", false, 0}, HexCase{"  ", false, 0},
                      HexCase{"0x", false, 0}, HexCase{"0x 10", false, 0}, HexCase{"0x0x10", false, 0},
                      HexCase{"1 0", false, 0}, HexCase{"+0x1000", false, 0}, HexCase{"-0x1000", false, 0},
                      HexCase{"-0x00200000", false, 0}, HexCase{" -1", false, 0}, HexCase{"+5", false, 0},
                      HexCase{"0x10000000000001000", false, 0}, HexCase{"11112222333344445", false, 0}));

TEST(HexNumberNullTest, ANullTextNamesNoNumber) {
    uint64_t value = 7;
    // A null pointer is refused like an empty text, and value is reset from 7 to 0 as with any
    // refusal.
    EXPECT_FALSE(kestrant::ReadHexNumber(static_cast<const char *>(nullptr), value));
    EXPECT_EQ(value, 0u);
}

// Only the whole name oem matches, in any mix of case. A longer name containing it, a prefix of it
// or an empty name does not.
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
