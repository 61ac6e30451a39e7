/*
 * Runs one set of tables against both the narrow and the wide StringUtil functions. Typed tests
 * are instantiated for char and wchar_t, Ops<C> picks the matching function pointer, and As<C>
 * widens each narrow literal. The tests cover trimming into a caller buffer, splitting text into
 * part pointers with a found-count, decimal and hex checks, and hex parsing into an unsigned
 * value.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "TextCase.h"
#include "brinmor/StringUtil.h"

namespace {

// Calls the narrow or the wide twin.
template <class C> struct Ops;
// Each member holds the address of a static function. The Trims test stores TrimLeft, TrimRight or
// Trim in one variable, so those three must share one signature.
template <> struct Ops<char> {
    static constexpr auto TrimLeft = &StringUtil::TrimLeft;
    static constexpr auto TrimRight = &StringUtil::TrimRight;
    static constexpr auto Trim = &StringUtil::Trim;
    static constexpr auto Split = &StringUtil::Split;
    static constexpr auto Separate = &StringUtil::Separate;
    static constexpr auto IsDecimal = &StringUtil::IsDecimal;
    static constexpr auto IsHex = &StringUtil::IsHex;
    static constexpr auto Hex2Uint = &StringUtil::Hex2Uint;
};
template <> struct Ops<wchar_t> {
    static constexpr auto TrimLeft = &StringUtil::TrimLeftW;
    static constexpr auto TrimRight = &StringUtil::TrimRightW;
    static constexpr auto Trim = &StringUtil::TrimW;
    static constexpr auto Split = &StringUtil::SplitW;
    static constexpr auto Separate = &StringUtil::SeparateW;
    static constexpr auto IsDecimal = &StringUtil::IsDecimalW;
    static constexpr auto IsHex = &StringUtil::IsHexW;
    static constexpr auto Hex2Uint = &StringUtil::Hex2UintW;
};

template <class C> class StringUtilTest : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
// Every TYPED_TEST below runs once for each type in CharTypes.
TYPED_TEST_SUITE(StringUtilTest, CharTypes);

enum class Side { Left, Right, Both };

// size is the output buffer size including the NUL. A set of nullopt passes nullptr, which selects
// the default set. An explicit "" is an empty set and trims nothing.
struct TrimCase {
    Side side;
    std::string source;
    std::optional<std::string> set; // nullopt: the default set
    unsigned size;
    bool ok;
    std::string expected;
};

TYPED_TEST(StringUtilTest, Trims) {
    using C = TypeParam;
    // "  ab \r\n" trims to "ab", which needs 3 with the NUL, so size 2 fails. An empty result fits
    // in size 1, but size 0 fails even for "". The default set covers space, tab, CR and LF.
    const TrimCase cases[] = {
        {Side::Both, "  ab \r\n", std::nullopt, 3, true, "ab"},
        {Side::Both, "  ab \r\n", std::nullopt, 2, false, ""},
        {Side::Right, "    ", std::nullopt, 8, true, ""},
        {Side::Left, "    ", std::nullopt, 1, true, ""},
        {Side::Left, " \t x y ", std::nullopt, 8, true, "x y "},
        {Side::Right, " \t x y \n", std::nullopt, 8, true, " \t x y"},
        {Side::Both, "", std::nullopt, 1, true, ""},
        {Side::Both, "", std::nullopt, 0, false, ""},
        {Side::Both, "xxaxx", std::string("x"), 8, true, "a"},
        {Side::Both, "  a  ", std::string(""), 8, true, "  a  "},
        {Side::Both, "  a  ", std::string(""), 5, false, ""},
        {Side::Left, "abcba", std::string("ab"), 8, true, "cba"},
        {Side::Right, "abcba", std::string("ab"), 8, true, "abc"},
    };
    for (const TrimCase &c : cases) {
        SCOPED_TRACE(c.source + " size " + std::to_string(c.size));
        auto source = As<C>(c.source);
        auto set = As<C>(c.set.value_or(""));
        // The output is pre-filled with 16 '#' so a failed call can be shown to have written
        // nothing, not even a NUL.
        std::basic_string<C> out(16, C('#'));
        auto fn = c.side == Side::Left    ? Ops<C>::TrimLeft
                  : c.side == Side::Right ? Ops<C>::TrimRight
                                          : Ops<C>::Trim;
        // nullptr is passed only when the case names no set.
        EXPECT_EQ(fn(source.c_str(), out.data(), c.size, c.set ? set.c_str() : nullptr), c.ok);
        if (c.ok)
            EXPECT_EQ(std::basic_string<C>(out.c_str()), As<C>(c.expected));
        else
            EXPECT_EQ(out, std::basic_string<C>(16, C('#'))) << "wrote on failure";
    }
    // A null source or a null output buffer is refused.
    C out[4];
    EXPECT_FALSE(Ops<C>::Trim(nullptr, out, 4, nullptr));
    EXPECT_FALSE(Ops<C>::Trim(As<C>("a").c_str(), nullptr, 4, nullptr));
}

// capacity is both the count passed in and the number of slots the function may fill. On return,
// count must equal every part found, even when they did not fit: "too small" reports 3 with
// capacity 1.
struct PartsCase {
    const char *what;
    std::string text;
    std::string separator;
    unsigned capacity;
    bool ok;
    std::vector<std::string> parts; // all parts found; count is their number
};

template <class C, class F> void RunParts(F fn, const PartsCase &c) {
    SCOPED_TRACE(c.what);
    // text is passed as writable storage and stays alive until the parts have been read back.
    auto text = As<C>(c.text);
    text.push_back(C(0));
    auto separator = As<C>(c.separator);
    // One extra null slot beyond capacity lets the failure check catch a store past the allowed
    // count. On failure every slot must still be null.
    std::vector<C *> parts(c.capacity + 1, nullptr);
    unsigned count = c.capacity;
    EXPECT_EQ(fn(text.data(), separator.c_str(), parts.data(), count), c.ok);
    // count is checked on success and on failure alike. ASSERT ends the case before parts are
    // indexed with a wrong count.
    ASSERT_EQ(count, c.parts.size());
    if (c.ok) {
        for (size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(std::basic_string<C>(parts[i]), As<C>(c.parts[i]));
    } else {
        for (C *p : parts)
            EXPECT_EQ(p, nullptr) << "stored parts that did not fit";
    }
}

TYPED_TEST(StringUtilTest, Split) {
    using C = TypeParam;
    // Split cuts at each whole separator text and skips empty pieces. With ",," the first match in
    // "a,,,b" ends "a", and the rest ",b" holds no full ",," so it stays one part. An empty
    // separator yields the whole text, and zero parts succeed even with capacity 0.
    const PartsCase cases[] = {
        {"empty pieces skipped", "a,,b,", ",", 4, true, {"a", "b"}},
        {"text separator", "one<>two<>three", "<>", 3, true, {"one", "two", "three"}},
        {"leading separator", ",a", ",", 2, true, {"a"}},
        {"too small", "a,b,c", ",", 1, false, {"a", "b", "c"}},
        {"exactly fits", "a,b,c", ",", 3, true, {"a", "b", "c"}},
        {"no parts", ",,,", ",", 0, true, {}},
        {"empty text", "", ",", 1, true, {}},
        {"no separator in text", "abc", ";", 1, true, {"abc"}},
        {"cut at the first character only", "a,,,b", ",,", 2, true, {"a", ",b"}},
        {"empty separator: whole text", "a,b", "", 1, true, {"a,b"}},
    };
    for (const PartsCase &c : cases)
        RunParts<C>(Ops<C>::Split, c);
}

TYPED_TEST(StringUtilTest, Separate) {
    using C = TypeParam;
    // Separate treats separator as a set of single characters, and a run of them counts as one
    // break, so "  two  words " gives two parts.
    const PartsCase cases[] = {
        {"blanks around words", "  two  words ", " ", 2, true, {"two", "words"}},
        {"a set of separators", "a,b;c", ",;", 3, true, {"a", "b", "c"}},
        {"too small", "a b c", " ", 2, false, {"a", "b", "c"}},
        {"only separators", " ; ", " ;", 0, true, {}},
        {"empty set: whole text", "a b", "", 1, true, {"a b"}},
    };
    for (const PartsCase &c : cases)
        RunParts<C>(Ops<C>::Separate, c);
}

// Each refused call must leave count at 2 and text unchanged.
TYPED_TEST(StringUtilTest, SplitAndSeparateRefuseNulls) {
    using C = TypeParam;
    auto text = As<C>("a,b");
    auto separator = As<C>(",");
    C *parts[2];
    unsigned count = 2;
    EXPECT_FALSE(Ops<C>::Split(nullptr, separator.c_str(), parts, count));
    EXPECT_FALSE(Ops<C>::Split(text.data(), nullptr, parts, count));
    EXPECT_FALSE(Ops<C>::Split(text.data(), separator.c_str(), nullptr, count));
    EXPECT_FALSE(Ops<C>::Separate(nullptr, separator.c_str(), parts, count));
    EXPECT_FALSE(Ops<C>::Separate(text.data(), nullptr, parts, count));
    EXPECT_FALSE(Ops<C>::Separate(text.data(), separator.c_str(), nullptr, count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(text, As<C>("a,b"));
}

TYPED_TEST(StringUtilTest, IsDecimal) {
    using C = TypeParam;
    // The table pins IsDecimal's result for each spelling, both accepted and refused, including
    // forms with signs, points and exponents. Empty text, a leading blank and a comma are refused.
    const std::pair<const char *, bool> cases[] = {
        {"12", true},       {"-1.5", true}, {"1.5e3", true},     {"1.", true},      {"1e5", true},
        {"-", true},        {"e", true},    {"+-1", true},       {"1.5e3.2", true}, {"1.5E-3", true},
        {"1.5e3.2e", true}, {".", false},   {"1.2.3", false},    {"", false},       {"1a", false},
        {" 1", false},      {".5", false},  {"1.5e3.22", false}, {"1.5e.", false},  {"1,5", false},
    };
    for (auto [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Ops<C>::IsDecimal(As<C>(text).c_str()), expected);
    }
    EXPECT_FALSE(Ops<C>::IsDecimal(nullptr));
}

TYPED_TEST(StringUtilTest, IsHex) {
    using C = TypeParam;
    // A "0x" or "0X" prefix with no digits after it still counts as hex. Empty text and null are
    // refused.
    const std::pair<const char *, bool> cases[] = {
        {"0x1F", true}, {"ff", true},  {"00", true}, {"0x", true}, {"10x5", true},  {"0X0", true},
        {"12x", false}, {"x1", false}, {"", false},  {"g", false}, {"0x1g", false}, {"0xx", false},
    };
    for (auto [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Ops<C>::IsHex(As<C>(text).c_str()), expected);
    }
    EXPECT_FALSE(Ops<C>::IsHex(nullptr));
}

TYPED_TEST(StringUtilTest, Hex2Uint) {
    using C = TypeParam;
    struct Case {
        const char *text;
        bool ok;
        unsigned value;
    } const cases[] = {
        {"0x1F", true, 31},
        {"0x", true, 0},
        {"ff", true, 255},
        {"0", true, 0},
        {"DeadBeef", true, 0xDEADBEEF},
        {"FFFFFFFF", true, 0xFFFFFFFF},
        {"0x00000000FFFFFFFF", true, 0xFFFFFFFF},
        {"100000000", false, 0},
        {"10x5", false, 0},
        {"12x", false, 0},
        {"g", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        unsigned value = 12345;
        EXPECT_EQ(Ops<C>::Hex2Uint(As<C>(c.text).c_str(), value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

} // namespace
