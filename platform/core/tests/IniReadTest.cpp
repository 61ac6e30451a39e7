/*
 * Tests IniReadString and IniReadInt against a file written afresh for each case. The cases cover
 * section, key, value, quote and blank rules, cutting to the buffer size, and defaults for missing
 * or unreadable files. They also cover the wide forms, which decode UTF-8 and count wide
 * characters.
 */
#include <climits>
#include <gtest/gtest.h>
#include <string>

#include "vrdn/platform/ini.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::IniReadInt;
using vrdn::platform::IniReadString;

namespace {

// One read: the file's text, the requested names and default, the buffer size passed, and the text
// expected before the first null.
struct ReadCase {
    const char *what;
    std::string text;
    const char *section;
    const char *key;
    const char *def;
    // The buffer size includes the terminator, so with 4 the longest result is 3 characters.
    size_t size;
    std::string expected;
};

// The count returned is always the length of the text written.
const ReadCase kReadCases[] = {
    {"plain value", "[s]\nk=v\n", "s", "k", "d", 64, "v"},
    {"missing key gives default", "[s]\nk=v\n", "s", "x", "d", 64, "d"},
    {"default loses trailing blanks only", "[s]\n", "s", "x", "  d \t", 64, "  d"},
    {"null default gives empty", "[s]\n", "s", "x", nullptr, 64, ""},
    {"missing section", "[t]\nk=v\n", "s", "k", "d", 64, "d"},
    {"byte order mark skipped", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "d", 64, "v"},
    {"CRLF lines", "[s]\r\nk=v\r\n", "s", "k", "d", 64, "v"},
    {"end-of-file mark is blank", "[s]\nk=v\x1A\n", "s", "k", "d", 64, "v"},
    {"leading blanks and empty lines", "\n\n  \t[s]\n\n   k=v\n", "s", "k", "d", 64, "v"},
    {"section name is text up to the last bracket", "[a]b]\nk=v\n", "a]b", "k", "d", 64, "v"},
    {"blanks inside a section name kept", "[My Section]\nk=v\n", "my section", "k", "d", 64, "v"},
    {"bracket line without close is ordinary", "[s]\n[broken\nk=v\n", "s", "k", "d", 64, "v"},
    {"lines before the first section unreachable", "k=v\n[s]\n", "s", "k", "d", 64, "d"},
    {"trailing blanks of the line cut", "[s]\nk=v  \t\r\n", "s", "k", "d", 64, "v"},
    {"name ends at the first equals", "[s]\nk = a=b\n", "s", "k", "d", 64, "a=b"},
    {"value loses initial blanks", "[s]\nk=   v w\n", "s", "k", "d", 64, "v w"},
    {"line without equals never matches", "[s]\nk\nk2=x\n", "s", "k", "d", 64, "d"},
    {"semicolon is an ordinary character", "[s]\n;k=x\n", "s", ";k", "d", 64, "x"},
    {"semicolon line is not a comment of k", "[s]\n;k=x\n", "s", "k", "d", 64, "d"},
    {"names compare without case", "[SeCtIoN]\nKeY=v\n", "section", "KEY", "d", 64, "v"},
    {"requested names are trimmed", "[s]\nk=v\n", "  s ", "\tk ", "d", 64, "v"},
    {"only the first section of a name", "[s]\na=1\n[s]\nb=2\n", "s", "b", "d", 64, "d"},
    {"first key wins", "[s]\nk=1\nK=2\n", "s", "k", "d", 64, "1"},
    {"next section ends the search", "[s]\n[t]\nk=v\n", "s", "k", "d", 64, "d"},
    {"double quotes stripped", "[s]\nk=\"a b\"\n", "s", "k", "d", 64, "a b"},
    {"single quotes stripped", "[s]\nk='a'\n", "s", "k", "d", 64, "a"},
    {"empty quotes give empty", "[s]\nk=\"\"\n", "s", "k", "d", 64, ""},
    {"mixed quotes kept", "[s]\nk=\"a'\n", "s", "k", "d", 64, "\"a'"},
    {"a lone quote kept", "[s]\nk=\"\n", "s", "k", "d", 64, "\""},
    {"blanks inside quotes kept", "[s]\nk=\" a \"\n", "s", "k", "d", 64, " a "},
    {"empty value is found, not the default", "[s]\nk=\n", "s", "k", "d", 64, ""},
    {"cut to size - 1", "[s]\nk=abcdef\n", "s", "k", "d", 4, "abc"},
    {"exactly size - 1", "[s]\nk=abc\n", "s", "k", "d", 4, "abc"},
    {"size 1 gives empty", "[s]\nk=abc\n", "s", "k", "d", 1, ""},
    {"default cut too", "[s]\n", "s", "k", "defgh", 3, "de"},
    {"null section gives default", "[s]\nk=v\n", nullptr, "k", "d", 64, "d"},
    {"null key gives default", "[s]\nk=v\n", "s", nullptr, "d", 64, "d"},
};

TEST(IniRead, CornerCases) {
    vrdn::testing::TempDir dir;
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.what);
        auto file = dir.WriteFile("case.ini", c.text);
        // The buffer is four bytes longer than size and filled with '#'. out[c.size] therefore
        // shows any write past the given size, while c_str() stops at the null the call wrote.
        std::string out(c.size + 4, '#');
        size_t count = IniReadString(c.section, c.key, c.def, out.data(), c.size, file);
        EXPECT_EQ(std::string(out.c_str()), c.expected);
        // The count is the length without the terminator, whether the text came from the file or
        // from the default, and whether or not it was cut.
        EXPECT_EQ(count, c.expected.size());
        EXPECT_EQ(out[c.size], '#') << "wrote past the buffer";
    }
}

TEST(IniRead, SizeZeroWritesNothing) {
    vrdn::testing::TempDir dir;
    auto file = dir.WriteFile("a.ini", "[s]\nk=v\n");
    char out[4] = {'#', '#', '#', '#'};
    // With size 0 not even a terminator fits, so the buffer must stay untouched and the count must
    // be 0.
    EXPECT_EQ(IniReadString("s", "k", "d", out, 0, file), 0u);
    EXPECT_EQ(out[0], '#');
}

TEST(IniRead, MissingOrUnreadableFileReadsAsEmpty) {
    vrdn::testing::TempDir dir;
    char out[16];
    EXPECT_EQ(IniReadString("s", "k", "dflt", out, sizeof out, dir / "none.ini"), 4u);
    EXPECT_STREQ(out, "dflt");
    // A folder where the file should be cannot be read.
    EXPECT_EQ(IniReadString("s", "k", "dflt", out, sizeof out, dir.Path()), 4u);
    EXPECT_STREQ(out, "dflt");
}

TEST(IniRead, ReadsTheFileAnewOnEveryCall) {
    vrdn::testing::TempDir dir;
    auto file = dir.WriteFile("a.ini", "[s]\nk=1\n");
    char out[8];
    // The second read must see the rewritten file, so no copy of the first contents may be served
    // again.
    IniReadString("s", "k", "", out, sizeof out, file);
    EXPECT_STREQ(out, "1");
    dir.WriteFile("a.ini", "[s]\nk=2\n");
    IniReadString("s", "k", "", out, sizeof out, file);
    EXPECT_STREQ(out, "2");
}

struct IntCase {
    const char *value; // null: no key at all
    int expected;
};

TEST(IniRead, Ints) {
    constexpr int kDefault = -77;
    // An empty or quoted-empty value gives the default like a missing key, while text starting
    // with no digits gives 0. Parsing accepts leading blanks and one sign, stops at the first
    // non-digit, is decimal only and clamps to the int range. So "0x10" stops after the 0, and
    // "2147483648" gives INT_MAX.
    const IntCase cases[] = {
        {nullptr, kDefault},
        {"", kDefault},
        {"\"\"", kDefault},
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {"  -3", -3},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {"- 3", 0},
        {"0x10", 0},
        {"\"42\"", 42},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    vrdn::testing::TempDir dir;
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(no key)");
        auto file = dir.WriteFile("i.ini", c.value ? std::string("[s]\nn=") + c.value + "\n" : "[s]\n");
        EXPECT_EQ(IniReadInt("s", "n", kDefault, file), c.expected);
        // The wide form must give the same result for every case.
        EXPECT_EQ(IniReadInt(L"s", L"n", kDefault, file), c.expected);
    }
}

TEST(IniRead, WideDecodesUtf8AndCountsWideCharacters) {
    vrdn::testing::TempDir dir;
    // "Grüße" in UTF-8, a Latin-1 byte that is no UTF-8, and a wide section name.
    auto file = dir.WriteFile("w.ini", "\xEF\xBB\xBF[Ab\xC3\xA7]\nk=Gr\xC3\xBC\xC3\x9F"
                                       "e\nl=caf\xE9\n");
    wchar_t out[16];
    // K matches k without case, and the five wide characters give a count of 5 although the value
    // takes 7 bytes of UTF-8.
    EXPECT_EQ(IniReadString(L"ab\u00E7", L"K", L"", out, 16, file), 5u);
    EXPECT_STREQ(out, L"Gr\u00FC\u00DFe");
    // Size 4 leaves room for three wide characters, so the cut falls after the whole U+00FC rather
    // than inside its two bytes.
    EXPECT_EQ(IniReadString(L"ab\u00E7", L"k", L"", out, 4, file), 3u);
    EXPECT_STREQ(out, L"Gr\u00FC");
    // 0xE9 on its own is no UTF-8, so it comes back as U+00E9, and the four characters give a
    // count of 4.
    EXPECT_EQ(IniReadString(L"ab\u00E7", L"l", L"", out, 16, file), 4u);
    EXPECT_STREQ(out, L"caf\u00E9");
    // The wide default loses its trailing blanks as the narrow one does, so "dflt  " gives 4.
    EXPECT_EQ(IniReadString(L"ab\u00E7", L"none", L"dflt  ", out, 16, file), 4u);
    EXPECT_STREQ(out, L"dflt");
}

} // namespace
