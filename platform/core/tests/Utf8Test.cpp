/*
 * Checks AppendUtf8 at the first and last code point of each encoded length from one to four
 * bytes, including both sides of the surrogate range. It also checks that surrogates and values
 * above 0x10FFFF are refused. Each case starts from "x", so an append that overwrites, or a
 * refusal that writes anything, shows up.
 */
#include <gtest/gtest.h>
#include <string>

#include "vrdn/platform/utf8.h"

using vrdn::platform::AppendUtf8;

namespace {

TEST(Utf8, AppendsEachLengthAtItsBounds) {
    struct Case {
        char32_t c;
        std::string bytes;
    } const cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case &c : cases) {
        // The cast makes the trace print the code point as a number.
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        std::string out = "x";
        EXPECT_TRUE(AppendUtf8(out, c.c));
        EXPECT_EQ(out, "x" + c.bytes);
    }
}

TEST(Utf8, RefusesWhatIsNotUnicodeAndAppendsNothing) {
    for (char32_t c : {char32_t(0xD800), char32_t(0xDBFF), char32_t(0xDC00), char32_t(0xDFFF),
                       char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        std::string out = "x";
        EXPECT_FALSE(AppendUtf8(out, c));
        EXPECT_EQ(out, "x");
    }
}

} // namespace
