/*
 * Exercises ReadParmLine and its include handling through Reader, a wrapper that owns a
 * CompilerState whose level 0 is a given file. Tests cover how deep includes may nest, how #line
 * markers move the line count and file name, which #include forms OpenIncludeFile accepts, and how
 * CheckParmCondition reads RFIC and MSTYPE from the independent image. Next raises the line count
 * of the current level before each read, so line numbers are checked after each call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "CompilerState.h"
#include "ParmCondition.h"
#include "ParmLineReader.h"
#include "ParseStatus.h"
#include "vrdn/testing/TempDir.h"

namespace vrdn::sysparm {
namespace {

// Reads lines from a file made the level-0 file of a fresh state.
class Reader {
public:
    // ResetParseState has to run before the level-0 file is opened, and path_ keeps the name alive
    // for each later read.
    explicit Reader(const std::filesystem::path &file) {
        state_.ResetParseState(file.c_str());
        state_.levels[0].file = OpenRegularFile(file.string(), false);
        path_ = file.string();
    }
    // The depth read here is the one before the call; ReadParmLine may then move into an include
    // or out of it.
    int Next(int *count) {
        ++state_.levels[state_.depth].line;
        return ReadParmLine(state_, tokens_, count, line_, &text_, path_.c_str());
    }
    CompilerState &State() { return state_; }
    const TokenList &Tokens() const { return tokens_; }

private:
    CompilerState state_;
    TokenList tokens_{};
    char line_[kLineBytes] = {};
    std::string text_;
    std::string path_;
};

TEST(LineReader, IncludesNestSevenDeepAndRefuseTheEighth) {
    testing::TempDir dir;
    // inc1.h to inc7.h each include the next one, and inc8.h holds the only keyword line.
    for (int level = 1; level <= 8; ++level) {
        const std::string body =
            level < 8 ? "#include \"inc" + std::to_string(level + 1) + ".h\"\n" : "DEEP 1\n";
        dir.WriteFile("inc" + std::to_string(level) + ".h", body);
    }
    Reader reader(dir.WriteFile("top.txt", "#include \"inc1.h\"\n"));
    int count = -1;
    for (int level = 1; level <= 7; ++level) {
        // Each read here is an include line and goes one level deeper, so after the n-th read the
        // depth is n.
        ASSERT_EQ(reader.Next(&count), READSTATUS_GOOD) << level;
        EXPECT_EQ(reader.State().depth, static_cast<std::size_t>(level));
        EXPECT_EQ(reader.State().levels[level].name,
                  (dir.Path() / ("inc" + std::to_string(level) + ".h")).string());
    }
    // The eighth include would need a ninth level (0 to 8), so it is refused, the depth stays 7
    // and the host report gets an error line.
    EXPECT_EQ(reader.Next(&count), READSTATUS_INCLUDE_TOODEEP);
    EXPECT_EQ(reader.State().depth, 7u);
    const char *report = reader.State().ReportForHost();
    ASSERT_NE(report, nullptr);
    EXPECT_NE(std::string(report).find("ERROR: #include files nested too deep\n\n"), std::string::npos);
}

TEST(LineReader, MarkersCommentsAndTokens) {
    testing::TempDir dir;
    // The input mixes a tab, a double space, a // comment and a CRLF ending with #line markers in
    // three forms.
    Reader reader(dir.WriteFile("gen.txt",
                                "#line 1 \"/abs/src.txt\"\nKEY\t1  2 // note\r\n#line 40 \"/abs/src.txt\"\n"
                                "#line\n#line 5 \"other.h\"\nX\n"));
    int count = -1;
    EXPECT_EQ(reader.Next(&count), READSTATUS_GOOD);
    EXPECT_EQ(count, 0);
    // The file name is stored with its quotes.
    EXPECT_EQ(reader.State().levels[0].name, "\"/abs/src.txt\"");
    EXPECT_EQ(reader.Next(&count), READSTATUS_GOOD);
    // KEY, 1 and 2 remain; the comment and the carriage return are dropped.
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(reader.Tokens()[0], "KEY");
    EXPECT_STREQ(reader.Tokens()[2], "2");
    EXPECT_EQ(reader.State().levels[0].line, 1u);
    EXPECT_EQ(reader.Next(&count), READSTATUS_GOOD); // #line 40: the next line is 40
    EXPECT_EQ(reader.State().levels[0].line, 39u);
    EXPECT_EQ(reader.Next(&count), READSTATUS_GOOD); // a bare #line changes nothing
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reader.State().levels[0].line, 40u);
    EXPECT_EQ(reader.Next(&count), READSTATUS_GOOD); // another name not at line 1: no include line
    EXPECT_EQ(reader.State().levels[0].name, "\"other.h\"");
    // The single include line in the report names /abs/src.txt, from the earlier markers.
    EXPECT_EQ(std::string(reader.State().ReportForHost()), "#include \"/abs/src.txt\"\n");
    EXPECT_EQ(reader.Next(&count), READSTATUS_GOOD);
    // The marker set the count to 4, and the read of X raised it to 5.
    EXPECT_EQ(reader.State().levels[0].line, 5u);
    EXPECT_EQ(reader.Next(&count), READSTATUS_EOF);
}

// OpenIncludeFile resolves a quoted name against the folder of the including file, with
// backslashes taken as separators too. An empty name, an unquoted name, a null including path,
// another directive and an including path that ends in a folder are all refused.
TEST(LineReader, IncludeLineForms) {
    testing::TempDir dir;
    dir.WriteFile("sub/a.h", "A 1\n");
    struct Case {
        const char *line;
        const char *including;
        bool opens;
    };
    const std::string inSub = (dir.Path() / "sub" / "gen.txt").string();
    const std::string withBackslash = dir.Path().string() + "\\sub\\gen.txt";
    const std::string folderOnly = dir.Path().string() + "/sub/";
    const Case cases[] = {
        {"#include \"a.h\"", inSub.c_str(), true},
        {"#include \"a.h\"", withBackslash.c_str(), true},
        {"#include \"\"", inSub.c_str(), false},
        {"#include a.h", inSub.c_str(), false},
        {"#include \"a.h\"", nullptr, false},
        {"#define \"a.h\"", inSub.c_str(), false},
        {"#include \"a.h\"", folderOnly.c_str(), false},
    };
    for (const auto &c : cases) {
        std::string opened;
        EXPECT_EQ(static_cast<bool>(OpenIncludeFile(c.line, c.including, &opened)), c.opens) << c.line;
    }
    ::mkfifo((dir.Path() / "sub" / "fifo.h").c_str(), 0600);
    std::string opened;
    EXPECT_FALSE(OpenIncludeFile("#include \"fifo.h\"", inSub.c_str(), &opened)); // never waits on a FIFO
}

TEST(ParmCondition, TakesRficAndMstypeFromTheImage) {
    CompilerState state;
    struct Case {
        uint16_t row; // rows: CDAC_SHIFT 35, TX_RF_PLL1_TIME 78, BATT_BMR 304, MSTYPE 11
        uint16_t rfic;
        uint16_t mstype;
        int status;
        bool required;
    };
    const Case cases[] = {
        {35, 0, 0, 12, false}, {35, 5, 0, 0, true},  {35, 8, 0, 12, false},  {78, 11, 0, 0, true},
        {78, 5, 0, 12, false}, {304, 0, 0, 0, true}, {304, 0, 1, 13, false}, {11, 0, 0, 14, false},
    };
    // One state serves all cases; each case overwrites both words first, so no case depends on the
    // one before it.
    for (const auto &c : cases) {
        state.Independent().PutU16(44344, c.rfic);
        state.Independent().PutU16(44444, c.mstype);
        // A status of 0 goes with required true, and statuses 12, 13 and 14 with false: CDAC_SHIFT
        // accepts RFIC 5 but not 0 or 8, TX_RF_PLL1_TIME accepts 11 but not 5, and BATT_BMR
        // accepts MSTYPE 0 but not 1.
        EXPECT_EQ(CheckParmCondition(state, c.row), c.status) << c.row;
        EXPECT_EQ(IsConditionalParmRequired(state, c.row), c.required) << c.row;
    }
}

} // namespace
} // namespace vrdn::sysparm
