/*
 * Tests InitUtil's narrow and wide value readers against an ini file written into a temporary
 * directory. The VRDN_PROGRAM_INI environment variable points the reader at that file. Each case
 * passes a buffer size and checks both the returned flag and what was written.
 */
#include <gtest/gtest.h>

#include "brinmor/InitUtil.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace {

// The program's own ini file is the test's file through VRDN_PROGRAM_INI.
class InitUtilTest : public ::testing::Test {
protected:
    // Members are built in declaration order (dir_, ini_, env_), not initializer-list order. The
    // file therefore exists before env_ names it, and reordering the fields would break this.
    InitUtilTest()
        : ini_(dir_.WriteFile("prog.ini",
                              "[Trace]\nLevel=3\nSeven=1234567\nSix=123456\nWide=Gr\xC3\xBC\xC3\x9F\n")),
          env_("VRDN_PROGRAM_INI", ini_.string()) {}

    vrdn::testing::TempDir dir_;
    std::filesystem::path ini_;
    vrdn::testing::ScopedEnv env_;
};

TEST_F(InitUtilTest, GetInitValue) {
    // size is the buffer size including the NUL. A value that fills all size-1 characters still
    // reports false but is stored cut to size-1 characters: Seven gives "1234567" in 8 and "123"
    // in 4. Section and key names match regardless of case, and a missing key or section gives
    // true and "".
    struct Case {
        const char *section;
        const char *key;
        unsigned size;
        bool ok;
        const char *expected;
    } const cases[] = {
        {"Trace", "Level", 8, true, "3"},
        {"trace", "LEVEL", 2, false, "3"}, // one character fills a buffer of 2
        {"Trace", "Missing", 8, true, ""},
        {"Nothing", "Level", 8, true, ""},
        {"Trace", "Seven", 8, false, "1234567"},
        {"Trace", "Six", 8, true, "123456"},
        {"Trace", "Seven", 4, false, "123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " size " + std::to_string(c.size));
        char out[16] = "";
        EXPECT_EQ(InitUtil::GetInitValue(c.section, c.key, out, c.size), c.ok);
        EXPECT_STREQ(out, c.expected);
    }
}

// Null arguments and a size of 1 are refused before out is written, so "#" survives. Size 1 is
// refused even though an empty value would fit.
TEST_F(InitUtilTest, RefusesBadArguments) {
    char out[8] = "#";
    EXPECT_FALSE(InitUtil::GetInitValue(nullptr, "Level", out, 8));
    EXPECT_FALSE(InitUtil::GetInitValue("Trace", nullptr, out, 8));
    EXPECT_FALSE(InitUtil::GetInitValue("Trace", "Level", nullptr, 8));
    EXPECT_FALSE(InitUtil::GetInitValue("Trace", "Level", out, 1));
    EXPECT_STREQ(out, "#");
    wchar_t wide[8] = L"#";
    EXPECT_FALSE(InitUtil::GetInitValueW(L"Trace", L"Level", wide, 1));
    EXPECT_FALSE(InitUtil::GetInitValueW(nullptr, L"Level", wide, 8));
    EXPECT_STREQ(wide, L"#");
}

TEST_F(InitUtilTest, GetInitValueW) {
    wchar_t out[8];
    EXPECT_TRUE(InitUtil::GetInitValueW(L"Trace", L"Wide", out, 8));
    EXPECT_STREQ(out, L"Gr\u00FC\u00DF");
    // For the wide reader, size counts wide characters, and the same fill rule applies.
    EXPECT_FALSE(InitUtil::GetInitValueW(L"Trace", L"Wide", out, 5)) << "four wide characters fill 5";
    EXPECT_TRUE(InitUtil::GetInitValueW(L"Trace", L"Missing", out, 8));
    EXPECT_STREQ(out, L"");
    EXPECT_FALSE(InitUtil::GetInitValueW(L"Trace", L"Seven", out, 8));
}

// A missing file behaves like a missing key: true with an empty value.
TEST(InitUtil, MissingFileReadsAsEmpty) {
    vrdn::testing::TempDir dir;
    vrdn::testing::ScopedEnv env("VRDN_PROGRAM_INI", (dir / "absent.ini").string());
    char out[8] = "#";
    EXPECT_TRUE(InitUtil::GetInitValue("Trace", "Level", out, 8));
    EXPECT_STREQ(out, "");
}

} // namespace
