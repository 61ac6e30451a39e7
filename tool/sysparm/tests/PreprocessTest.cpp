/*
 * Drives the system parameter compiler through CompileSession and checks how it preprocesses
 * source: macros, conditionals and includes, CRLF text, the result codes for preprocessor and
 * source failures, the generated gen_sysparm.txt, and the argument vector built from the file
 * named by VRDN_SYSPARM_BUILDENV. Each test compiles text or a file, then looks at the result
 * code, the report and the image bytes. In every test here, Le16(image, 71652) is where the value
 * given to SYSPARM_FILE_VERSION is found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CompileSession.h"
#include "sorvind_sysparm.h"
#include "vrdn/testing/DebugCapture.h"
#include "vrdn/testing/ScopedEnv.h"

namespace sysparm_test {
namespace {

// Plain substring test used for every report check.
bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST(Preprocess, DefinesConditionsAndIncludes) {
    CompileSession session;
    session.Write("version.h", "SYSPARM_FILE_VERSION VERSION\nRXSAMP_CNT 99\n");
    const auto out = session.Compile("#define VERSION 7\n#if VERSION == 7\n#include \"version.h\"\n#endif\n");
    EXPECT_EQ(out.result, 1);
    // The include shows in the report, and its problem is named after it.
    EXPECT_TRUE(Contains(out.report, "#include \"version.h\"\n")) << out.report;
    EXPECT_TRUE(Contains(out.report, "ERROR: \"version.h\", line 2, Token 2 -- Out-of-range parameter."))
        << out.report;
    const auto fixed =
        session.Compile("#define VERSION 7\n#if VERSION == 7\nSYSPARM_FILE_VERSION VERSION\n#endif\n");
    ASSERT_EQ(fixed.result, 0) << fixed.report;
    EXPECT_EQ(Le16(fixed.image, 71652), 7);
}

// #error and a missing include both fail inside the preprocessor. The result is 206 with no image,
// and no keyword check runs because no line reached the compiler. gen_sysparm.txt is still left in
// the current folder.
TEST(Preprocess, PreprocessorFailuresGive206WithItsMessages) {
    CompileSession session;
    const auto error = session.Compile("#error stop here\n");
    EXPECT_EQ(error.result, 206);
    EXPECT_TRUE(Contains(error.report, "Preprocessor failed with result = ")) << error.report;
    EXPECT_TRUE(Contains(error.report, "stop here")) << error.report;
    EXPECT_TRUE(error.image.empty());
    const auto missing = session.Compile("#include \"nowhere.h\"\n");
    EXPECT_EQ(missing.result, 206);
    EXPECT_TRUE(Contains(missing.report, "nowhere.h")) << missing.report;
    EXPECT_FALSE(Contains(missing.report, "is missing from parameter file")); // nothing was read
    EXPECT_TRUE(std::filesystem::exists("gen_sysparm.txt"));
}

// Two compiles in a row, then a missing source: 201 without asking the
// preprocessor, which would not survive it after a good run.
TEST(Preprocess, MissingSourceAfterGoodCompiles) {
    CompileSession session;
    EXPECT_EQ(session.Compile("SYSPARM_FILE_VERSION 1\n").result, 0);
    const auto second = session.Compile("SYSPARM_FILE_VERSION 2\n");
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(Le16(second.image, 71652), 2);
    const auto missing = session.CompileFile(session.Folder() / "absent.txt");
    EXPECT_EQ(missing.result, 201);
    EXPECT_TRUE(Contains(missing.report, "ERROR: cannot open source file ")) << missing.report;
    EXPECT_EQ(session.CompileFile(session.Folder()).result, 201); // a folder is no source
    char *text = nullptr;
    // A null source path is refused with 200; a 1000-character path that cannot be opened gives
    // 201.
    EXPECT_EQ(TOOL_ParseSystemParms(1, nullptr, "x.bin", &text), 200);
    EXPECT_EQ(TOOL_ParseSystemParms(1, std::string(1000, 'a').c_str(), "x.bin", &text), 201);
}

TEST(Preprocess, CrlfSourceAndMacroMadeInclude) {
    CompileSession session;
    const auto crlf = session.Compile("SYSPARM_FILE_VERSION 4\r\nRXSAMP_CNT 20\r\n");
    ASSERT_EQ(crlf.result, 0) << crlf.report;
    EXPECT_EQ(Le16(crlf.image, 71652), 4);
    // A macro that expands to an include line reaches the compiler's own include code.
    session.Write("x.h", "SYSPARM_FILE_VERSION 9\r\n");
    // INC expands to an include line, so the compiler's own include handling opens x.h. With y.h
    // the missing file is reported as a line problem (result 1), not as 206.
    const auto made = session.Compile("#define INC #include \"x.h\"\nINC\n");
    ASSERT_EQ(made.result, 0) << made.report;
    EXPECT_EQ(Le16(made.image, 71652), 9);
    const auto absent = session.Compile("#define INC #include \"y.h\"\nINC\n");
    EXPECT_EQ(absent.result, 1);
    EXPECT_TRUE(Contains(absent.report, "ERROR: cannot open #include file\n\n")) << absent.report;
    EXPECT_TRUE(Contains(absent.report, "#include syntax error or file not found\n")) << absent.report;
}

// A symbolic link planted at gen_sysparm.txt must be replaced by the compile, and its target's
// text must stay as it was.
TEST(Preprocess, PlantedLinkIsReplacedNotFollowed) {
    CompileSession session;
    const auto target = session.Write("precious.txt", "keep me\n");
    std::filesystem::create_symlink(target, "gen_sysparm.txt");
    ASSERT_EQ(session.Compile("SYSPARM_FILE_VERSION 1\n").result, 0);
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(target), "keep me\n");
    EXPECT_FALSE(std::filesystem::is_symlink("gen_sysparm.txt"));
}

TEST(Preprocess, BuildEnvironmentFromItsFile) {
    CompileSession session;
    const auto config =
        session.Write("env.txt", "# comment\n\n-DBOARD_REV=3\n  -Iincludes  \n-X ignored\n-DSECOND\n");
    session.Write("includes/board.h", "SYSPARM_FILE_VERSION BOARD_REV\n");
    vrdn::testing::ScopedEnv env("VRDN_SYSPARM_BUILDENV", config.string());
    vrdn::testing::DebugCapture debug;
    const auto out = session.Compile("#ifdef SECOND\n#include <board.h>\n#endif\n");
    EXPECT_TRUE(Contains(debug.Text(), "-X ignored")) << debug.Text();
    ASSERT_EQ(out.result, 0) << out.report;
    EXPECT_EQ(Le16(out.image, 71652), 3);

    char **vector = TOOL_GetBuildEnvironment();
    int entries = 0;
    // The vector ends at a null pointer, and none of its entries may be empty.
    while (vector[entries] != nullptr) {
        EXPECT_STRNE(vector[entries], "") << entries;
        ++entries;
    }
    // The file's -D lines come first at 1 and 2, ahead of a built-in slot define at 3. Its -I line
    // sits at 125, before further -I entries. The last two entries are the source path and the
    // output option.
    EXPECT_EQ(entries, 181);
    EXPECT_STREQ(vector[1], "-DBOARD_REV=3");
    EXPECT_STREQ(vector[2], "-DSECOND");
    EXPECT_STREQ(vector[3], "-D__SYSPARM_SLOT3__");
    EXPECT_STREQ(vector[125], "-Iincludes");
    EXPECT_EQ(std::string(vector[126]).rfind("-I", 0), 0u);
    EXPECT_STREQ(vector[180], "-ogen_sysparm.txt");
    EXPECT_EQ(std::string(vector[179]), (session.Folder() / "source1.txt").string());
}

} // namespace
} // namespace sysparm_test
