/*
 * Checks that EqualsAsciiNoCase folds case only for the letters A to Z, in narrow and in wide
 * text, and that EndsWithAsciiNoCase compares suffixes the same way. The pairs "@" with "`" and
 * "[" with "{" differ by the same 0x20 as a letter pair, yet must stay unequal. So must non-ASCII
 * letters, whether in UTF-8 or in Latin-1.
 */
#include <gtest/gtest.h>

#include "AsciiNoCase.h"

namespace vrdn::platform::detail {
namespace {

TEST(AsciiNoCase, OnlyTheLettersAToZFoldTheirCase) {
    const struct {
        const char *a;
        const char *b;
        bool equal;
    } cases[] = {
        {"PortSettings", "portsettings", true},
        {"TARROWIN", "tarrowin", true},
        {"[Main]", "[MAIN]", true},
        {"@", "`", false}, // 0x40 and 0x60 are no letters
        {"[", "{", false},
        {"\xC3\x84rger", "\xC3\xA4rger", false}, // UTF-8 A and a with diaeresis
        {"\xC4", "\xE4", false},                 // the same letters in Latin-1
        {"abc", "abcd", false},
        {"", "", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(EqualsAsciiNoCase(L"Section", L"SECTION"));
    EXPECT_FALSE(EqualsAsciiNoCase(L"\u00C4", L"\u00E4"));
}

TEST(AsciiNoCase, EndsWith) {
    EXPECT_TRUE(EndsWithAsciiNoCase("tool.EXE", ".exe"));
    EXPECT_TRUE(EndsWithAsciiNoCase(".dll", ".DLL"));
    // A subject shorter than the suffix never matches, and a trailing blank counts as a character,
    // so "tool.exe " does not end in ".exe".
    EXPECT_FALSE(EndsWithAsciiNoCase("dll", ".dll"));
    EXPECT_FALSE(EndsWithAsciiNoCase("tool.exe ", ".exe"));
}

} // namespace
} // namespace vrdn::platform::detail
