#include <gtest/gtest.h>

#include <cstdint>

#include "Parse32.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {
namespace {

struct NumberCase {
    const char *token;
    int status;    // 0 stored, 6 out of range, 7 not a number
    int64_t value; // the stored value when status is 0
};

// Runs one parser over a case table: a stored value on 0, zero on 6, the
// old value left in place on 7.
template <typename T, std::size_t N>
void Expect(int (*parser)(T *, const char *, int32_t, int32_t), const NumberCase (&cases)[N], int32_t lower,
            int32_t upper) {
    for (const auto &c : cases) {
        T v = static_cast<T>(0x55);
        EXPECT_EQ(parser(&v, c.token, lower, upper), c.status) << c.token;
        const int64_t expected = c.status == 0 ? c.value : c.status == 6 ? 0 : 0x55;
        EXPECT_EQ(static_cast<int64_t>(v), expected) << c.token;
    }
}

// Full-range bounds: what each parser alone makes of awkward numbers.
TEST(ValueParsers, U16FullRange) {
    const NumberCase cases[] = {
        {"4294967295", 6, 0},  {"4294967296", 6, 0}, {"-1", 6, 0},    {"0x100000000", 6, 0},
        {"-2147483649", 6, 0}, {"012", 0, 10},       {"08", 7, 0},    {"+5", 0, 5},
        {"0x", 7, 0},          {"  42", 0, 42},      {"70000", 6, 0}, {"65535", 0, 65535},
        {"0XfF", 0, 255},
    };
    Expect(ParseU16InRange, cases, 0, 65535);
}

TEST(ValueParsers, S16FullRange) {
    const NumberCase cases[] = {
        {"4294967295", 6, 0},  {"4294967296", 6, 0}, {"-1", 0, -1},         {"0x100000000", 6, 0},
        {"-2147483649", 6, 0}, {"012", 0, 10},       {"08", 7, 0},          {"+5", 0, 5},
        {"0x", 7, 0},          {"  -42", 0, -42},    {"-32768", 0, -32768}, {"32768", 6, 0},
    };
    Expect(ParseS16InRange, cases, -32768, 32767);
}

TEST(ValueParsers, U32FullRange) {
    const NumberCase cases[] = {
        {"4294967295", 0, 0xFFFFFFFF},
        {"4294967296", 0, 0xFFFFFFFF},
        {"-1", 0, 0xFFFFFFFF},
        {"0x100000000", 0, 0xFFFFFFFF},
        {"-2147483649", 0, 0x7FFFFFFF},
        {"012", 0, 10},
        {"08", 7, 0},
        {"+5", 0, 5},
        {"0x", 7, 0},
        {" \t7", 0, 7},
        {"-0x10", 0, 0xFFFFFFF0},
    };
    Expect(ParseU32InRange, cases, 0, -1);
}

TEST(ValueParsers, S32FullRange) {
    const NumberCase cases[] = {
        {"4294967295", 0, 2147483647},
        {"4294967296", 0, 2147483647},
        {"-1", 0, -1},
        {"0x100000000", 0, 2147483647},
        {"-2147483649", 0, -2147483648LL},
        {"012", 0, 10},
        {"08", 7, 0},
        {"+5", 0, 5},
        {"0x", 7, 0},
        {"  -0x7fffffff", 0, -2147483647},
    };
    Expect(ParseS32InRange, cases, INT32_MIN, INT32_MAX);
}

// Narrow bounds of real rows: FREQ_DAC_SHIFT -32..32, RXSAMP_CNT 15..77, and
// a U16 row whose upper bound -1 means 0xFFFF in its low 16 bits.
TEST(ValueParsers, NarrowBounds) {
    int16_t s = 0;
    EXPECT_EQ(ParseS16InRange(&s, "33", -32, 32), 6);
    EXPECT_EQ(ParseS16InRange(&s, "0x20", -32, 32), 0);
    EXPECT_EQ(s, 32);
    EXPECT_EQ(ParseS16InRange(&s, "-33", -32, 32), 6);
    EXPECT_EQ(ParseS16InRange(&s, "12abc", -32, 32), 7);

    uint16_t u = 0;
    EXPECT_EQ(ParseU16InRange(&u, "14", 15, 77), 6);
    EXPECT_EQ(ParseU16InRange(&u, "77", 15, 77), 0);
    EXPECT_EQ(ParseU16InRange(&u, "65535", 0, -1), 0);
    EXPECT_EQ(ParseU16InRange(&u, "65536", 0, -1), 6);

    uint32_t w = 0;
    EXPECT_EQ(ParseU32InRange(&w, "200001", 1, 200000), 6);
    EXPECT_EQ(ParseU32InRange(&w, "0", 1, 200000), 6);
}

TEST(Parse32, EmptyAndBlankTokens) {
    EXPECT_TRUE(Parse32("", false).complete); // nothing left over: the C library's reading
    EXPECT_FALSE(Parse32(" ", false).complete);
    EXPECT_FALSE(Parse32("-", true).complete);
    EXPECT_FALSE(Parse32("+", false).complete);
}

} // namespace
} // namespace vrdn::sysparm
