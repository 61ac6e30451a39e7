/*
 * Drives the text compiler TOOL_ParseSystemParms through CompileSession, which runs each compile
 * in its own temp folder, captures stdout and returns the result, the report and the written
 * image. The cases cover the default images of an empty source, per-keyword errors, token and line
 * limits, no-fail mode and the suppress flags, output paths that must be refused, and behaviour
 * under different locales and umasks. TOOL_SetNoFail and the Sorvind_suppress_* flags hold across
 * calls until a compile clears them. For that reason each test sets them right before the compile
 * meant to see them, and later tests check that they were cleared. Load type 1 (the default) gives
 * the independent image, 2 the dependent one, 3 and 4 the whole area, and 5 is rejected.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "CompileSession.h"
#include "OtherNames.h"
#include "sorvind_sysparm.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace sysparm_test {
namespace {

// Same XOR check as the binary tests; the independent checksum covers its first 36119 words.
uint16_t XorWords(const std::string &bytes, std::size_t words) {
    uint16_t sum = 0;
    for (std::size_t w = 0; w < words; ++w) {
        sum ^= Le16(bytes, 2 * w);
    }
    return sum;
}

bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST(Compile, EmptySourceGivesTheDefaultImages) {
    CompileSession session;
    const auto source = session.Write("empty.txt", "");
    const auto ind = session.CompileFile(source, 1);
    ASSERT_EQ(ind.result, 0) << ind.report;
    ASSERT_EQ(ind.image.size(), 72240u);
    // An empty source still yields a full image with header, checksum and stamped checksum word at
    // 71654.
    EXPECT_EQ(Le16(ind.image, 0), 26);
    EXPECT_EQ(XorWords(ind.image, 36119), 0);
    EXPECT_EQ(Le16(ind.image, 71654), 0x5B01);
    EXPECT_EQ(ind.stdoutText, "set cal signature to default\r\n");
    // rfind with position 0 only matches at the start, so this checks that the report begins with
    // an include of the absolute source path.
    const std::string include = "#include \"" + std::filesystem::absolute(source).string() + "\"\n";
    EXPECT_EQ(ind.report.rfind(include, 0), 0u) << ind.report;

    const auto dep = session.CompileFile(source, 2);
    ASSERT_EQ(dep.result, 0);
    ASSERT_EQ(dep.image.size(), 5910u);
    EXPECT_EQ(Le16(dep.image, 0), 1);
    EXPECT_EQ(XorWords(dep.image, 2955), 0);
    EXPECT_EQ(static_cast<uint8_t>(dep.image[4899]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(dep.image[4900]), 0x03);
    // A 10-byte text field holds the seven characters of "default" followed by three zero bytes.
    EXPECT_EQ(dep.image.substr(4901, 10), std::string("default\0\0\0", 10));
    EXPECT_EQ(Le16(dep.image, 5908), 0xFC6A);

    for (const int wholeArea : {3, 4}) {
        EXPECT_EQ(session.CompileFile(source, wholeArea).image.size(), 0x420000u);
    }
    // Type 5 fails with 200 before any image is written, and the report echoes the call with
    // gen_sysparm.txt standing in the source position.
    const auto five = session.CompileFile(source, 5);
    EXPECT_EQ(five.result, 200);
    EXPECT_TRUE(five.image.empty());
    EXPECT_TRUE(Contains(five.report, "TOOL_ParseSystemParms(\n  5,\n  gen_sysparm.txt,\n  ")) << five.report;
    EXPECT_TRUE(Contains(five.report,
                         "No appropriate 'loadType' set.\nIMG file not read into memory.\nTXT --> "
                         "BIN conversion is NOT possible...return ERROR\n"));
}

// One line each: result, a text the report must hold, and bytes the image
// (written with no-fail) must show at independent offsets.
TEST(Compile, EngineEdgeCases) {
    // A char literal as word, such as '1', expects that byte at offset followed by a zero byte,
    // because Le16 puts the second byte in the high half.
    struct Case {
        const char *source;
        int result;
        const char *reportPart;
        int offset; // -1: no byte check
        int word;   // expected 16-bit word at offset
    };
    // Under no-fail a rejected line can still leave a stored value other than the one given:
    // RXSAMP_CNT 14 leaves 31. AP_SLEEP_TIME 200000 (0x30D40) is checked only in its low word,
    // 0x0D40. Negative values appear in two's complement: -2 becomes 0xFFFE and -14 becomes
    // 0xFFF2. A line after END is not read, hex and tabs are accepted, and a trailing // comment
    // is ignored.
    const Case cases[] = {
        {"RXSAMP_CNT 14\n", 1, "line 1, Token 2 -- Out-of-range parameter.", 72122, 31},
        {"RXSAMP_CNT 77\n", 0, "", 72122, 77},
        {"cdac 1\n", 1, "line 1, Token 1 -- Bad Keyword.", -1, 0},
        {"TX_RF_PLL1_TIME 5\n", 1, "Token 0 -- Parameter conflicts with RFIC parameter setting.", 23618, 0},
        {"CDAC_SHIFT 1 2\n", 1, "Parameter conflicts with RFIC parameter setting.", -1, 0},
        {"SYSPARM_FILE_VERSION 1 2\n", 1, "Token 1 -- Number of parameters for keyword is not 1.", 71652, 0},
        {"TEST_FREQ_GSM 1 2 70000 4 5 6 7 8\n", 1, "line 1, Token 4 -- Out-of-range parameter.", 71588, 2},
        {"TEST_FREQ_GSM 1 2 70000 4 5 6 7 8\n", 1, "", 71590, 0},
        {"SYSPARM_FILE_VERSION 5\n", 0, "", 71652, 5},
        {"SYSPARM_FILE_VERSION 5\nEND\ncdac 1\n", 0, "", 71652, 5},
        {"ERROR\n", 1, "Token 0 -- Error keyword detected.", -1, 0},
        {"TXPWR_CUTBACK 1 2 3 4\n", 0, "", 72130, 4},
        {"TXPWR_CUTBACK 1 2 3 4\n", 0, "", 72132, 7},
        {"TXPWR_CUTBACK 1 2 3 4\n", 0, "", 72138, 9},
        {"TXPWR_CUTBACK 1 2 3 11\n", 1, "Token 5 -- Out-of-range parameter.", 72128, 3},
        {"DEFAULT_AT_DEVICE 12\nDEFAULT_LOG_PORT 7\n", 0, "", 44578, '1'},
        {"DEFAULT_LOG_PORT 7\nDEFAULT_AT_DEVICE 12\n", 0, "", 44580, '7'},
        {"AP_SLEEP_TIME 200000\n", 0, "", 72220, 200000 & 0xFFFF},
        {"MIN_TARGETSIR_UNGUIDED -2\n", 0, "", 71564, 0xFFFE},
        {"FREQ_DAC_MULT_DCS 70000\n", 1, "Out-of-range parameter.", 23706, 0},
        {"FREQ_DAC_MULT_DCS -1\n", 1, "Out-of-range parameter.", 23706, 0},
        {"BFI_SNR_TH_DB16_WHOLE_SET -1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 -13 -14\n", 0, "", 34450, 0xFFF2},
        {"SYSPARM_FILE_VERSION\t0x10 // a comment\n", 0, "", 71652, 16},
        {"// only a comment\n", 0, "", -1, 0},
        {"COMMENT anything at all 1 2 3\n", 0, "", -1, 0},
    };
    CompileSession session;
    for (const auto &c : cases) {
        // A strict compile uses the default type 1 without no-fail.
        const auto strict = session.Compile(c.source);
        EXPECT_EQ(strict.result, c.result) << c.source << strict.report;
        EXPECT_TRUE(Contains(strict.report, c.reportPart)) << c.source << strict.report;
        if (c.result != 0) {
            EXPECT_TRUE(strict.image.empty()) << c.source; // a failed compile writes no image
        }
        if (c.offset >= 0) {
            // A second compile with no-fail is needed to get an image for cases whose strict
            // compile failed.
            const auto written = session.Compile(c.source, 1, true);
            ASSERT_EQ(written.image.size(), 72240u) << c.source;
            EXPECT_EQ(Le16(written.image, static_cast<std::size_t>(c.offset)), c.word) << c.source;
        }
    }
}

TEST(Compile, DependentRowsAndTexts) {
    CompileSession session;
    // On the dependent image, 0x20 lands as 32 at offset 14 and -3 as 0xFFFD at 530; the next two
    // lines show that trailing letters are rejected and that 33 is out of range.
    const auto dep = session.Compile("FREQ_DAC_SHIFT 0x20\nFREQ_DAC_ZERO -3\n", 2);
    ASSERT_EQ(dep.result, 0) << dep.report;
    EXPECT_EQ(Le16(dep.image, 14), 32);
    EXPECT_EQ(Le16(dep.image, 530), 0xFFFD);
    const auto bad = session.Compile("FREQ_DAC_SHIFT 12abc\n", 2);
    EXPECT_EQ(bad.result, 1);
    EXPECT_TRUE(Contains(bad.report, "line 1, Token 2 -- Unrecognized parameter.")) << bad.report;
    EXPECT_EQ(session.Compile("FREQ_DAC_SHIFT 33\n", 2).result, 1);

    // A 300-character text keeps only 255 characters (26702 to 26956) and a zero byte at 26957.
    const std::string logIds(300, 'L');
    const auto text = session.Compile("DEFAULT_ENABLED_LOGIDS " + logIds + "\n");
    ASSERT_EQ(text.result, 0) << text.report;
    EXPECT_EQ(text.image.substr(26702, 255), std::string(255, 'L'));
    EXPECT_EQ(text.image[26957], '\0');

    std::string fraskel = "FRASKEL_PI_PARMS";
    // Value i is 0x01010101 * i, so the 31st, at 44448 + 30 * 4 = 44568, reads 0x1F1F1F1F.
    for (int i = 1; i <= 31; ++i) {
        fraskel += " " + std::to_string(0x01010101 * i);
    }
    const auto parms = session.Compile(fraskel + "\n");
    ASSERT_EQ(parms.result, 0) << parms.report;
    EXPECT_EQ(Le32(parms.image, 44448), 0x01010101u);
    EXPECT_EQ(Le32(parms.image, 44448 + 120), 0x1F1F1F1Fu);
    EXPECT_EQ(Le16(parms.image, 44572), 0); // MST_WCDMA after it untouched
    // Three values instead of 31 fail the line.
    EXPECT_EQ(session.Compile("FRASKEL_PI_PARMS 1 2 3\n").result, 1);
}

TEST(Compile, TokenLimitsPerLine) {
    CompileSession session;
    std::string line500 = "COMMENT";
    // COMMENT plus 499 tokens makes 500, which passes; one more gives the error.
    for (int i = 1; i < 500; ++i) {
        line500 += " x";
    }
    EXPECT_EQ(session.Compile(line500 + "\n").result, 0);
    const auto over = session.Compile(line500 + " x\n");
    EXPECT_EQ(over.result, 1);
    EXPECT_TRUE(Contains(over.report, "line 1 -- Too many tokens on line.")) << over.report;
}

// A line longer than 1499 characters is read in pieces: its tail is a line of its own.
TEST(Compile, OverlongLinesAreReadInPieces) {
    CompileSession session;
    std::string line = "COMMENT";
    for (int i = 0; i < 400; ++i) {
        line += " xyz";
    }
    const auto out = session.Compile(line + "\n"); // 1607 characters
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(Contains(out.report, "line 2, Token 1 -- Bad Keyword.")) << out.report;
}

TEST(Compile, NoFailReportsEveryProblemAndWritesTheImage) {
    CompileSession session;
    const auto out = session.Compile(
        "SYSPARM_FILE_VERSION 3\n\nNOT_A_KEYWORD 1\n\n\n\nFREQ_DAC_MULT_DCS 1 2\nRXSAMP_CNT 20\n", 1, true);
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(Contains(out.report,
                         "Problem (READSTATUS_GOOD/TOKENSTATUS_BAD_KEYWORD) in file(gen_sysparm.txt) at "
                         "line(3)/token(1)\n2:NOT_A_KEYWORD 1\n"))
        << out.report;
    EXPECT_TRUE(Contains(out.report, "Problem (READSTATUS_GOOD/TOKENSTATUS_WRONG_NUM_OF_PARMS) in "
                                     "file(gen_sysparm.txt) at line(7)/token(1)\n3:FREQ_DAC_MULT_DCS 1 2\n"))
        << out.report;
    EXPECT_TRUE(Contains(out.report, "Bad Keyword.")) << out.report;
    EXPECT_TRUE(Contains(out.report, "ProcessLines() failed with result = 1...\n")) << out.report;
    ASSERT_EQ(out.image.size(), 72240u);
    EXPECT_EQ(Le16(out.image, 71652), 3);
    // Lines after the problems are still compiled and stored.
    EXPECT_EQ(Le16(out.image, 72122), 20); // read on after the problems
    // A failed compile lists what is missing; no-fail is cleared again.
    EXPECT_TRUE(Contains(out.report, "ERROR: Parameter MSTYPE is missing from parameter file."))
        << out.report;
    // Without no-fail, the same bad line again writes no image, so the earlier setting did not
    // persist.
    EXPECT_TRUE(session.Compile("NOT_A_KEYWORD 1\n").image.empty());
}

// Echoed lines are data, never formats.
TEST(Compile, SourceTextIsEchoedLiterally) {
    CompileSession session;
    // Format directives in the source must come through unchanged in the echo.
    const auto out = session.Compile("%s%n%x 1\n", 1, true);
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(Contains(out.report, "\n2:%s%n%x 1\n")) << out.report;
}

TEST(Compile, SuppressBytesAreReadAtTheEndAndThenCleared) {
    CompileSession session;
    // The flag hides the missing-parameter lists for one compile and is reset to 0 afterwards, as
    // the next assertion checks.
    Sorvind_suppress_errors = 1;
    const auto quiet = session.Compile("cdac 1\n");
    EXPECT_FALSE(Contains(quiet.report, "is missing from parameter file")) << quiet.report;
    EXPECT_EQ(Sorvind_suppress_errors, 0);
    const auto loud = session.Compile("cdac 1\n");
    EXPECT_TRUE(Contains(loud.report, "ERROR: Parameter MSTYPE is missing from parameter file."))
        << loud.report;
    EXPECT_TRUE(Contains(loud.report, "WARNING: Parameter UART_TYPE is missing from the parameter file."));
}

TEST(Compile, WarningsForObsoleteAndRepeatedRows) {
    CompileSession session;
    // Warnings still appear while errors are suppressed: one for an obsolete keyword and one for a
    // repeated keyword.
    Sorvind_suppress_errors = 1;
    const auto out = session.Compile("ACTIVE_CINDEX_LIMIT 2\nRXSAMP_CNT 20\nRXSAMP_CNT 21\ncdac\n");
    EXPECT_TRUE(
        Contains(out.report, "WARNING: Parameter ACTIVE_CINDEX_LIMIT is obsolete and has no affect.\n"));
    EXPECT_TRUE(Contains(out.report, "WARNING: Parameter RXSAMP_CNT appeared multiple times.\n\n"))
        << out.report;
}

// The preprocessor looks names up in its macro table with memcmp over the
// longer length; under the sanitizer's strict memcmp this read past its
// records and faulted after about 270 of these compiles in one process.
TEST(Compile, ManyCompilesInOneProcess) {
    // Each source comes with its expected strict result; the #define case runs the preprocessor's
    // macro lookup on every round.
    const std::pair<const char *, int> sources[] = {
        {"RXSAMP_CNT 14\n", 1},
        {"cdac 1\n", 1},
        {"TX_RF_PLL1_TIME 5\n", 1},
        {"#define VERSION 5\nSYSPARM_FILE_VERSION VERSION\n", 0},
        {"BFI_SNR_TH_DB16_WHOLE_SET -1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 -13 -14\n", 0},
        {"DEFAULT_LOG_PORT 7\nDEFAULT_AT_DEVICE 12\n", 0},
    };
    CompileSession session;
    // 50 rounds of six sources at two compiles each make 600 compiles, well past the point where
    // the fault once appeared.
    for (int i = 0; i < 50; ++i) {
        for (const auto &[source, result] : sources) {
            ASSERT_EQ(session.Compile(source).result, result) << i << source;
            ASSERT_EQ(session.Compile(source, 1, true).image.size(), 72240u) << i << source;
        }
    }
}

// Holds only the result and report; the output may be a device or an unreadable path, so no image
// is read back.
struct Direct {
    int result = -1;
    std::string report;
};

// A compile straight through the exported call, to an output of any name.
Direct CompileTo(const std::string &source, const std::string &output, int loadType = 1) {
    char *report = nullptr;
    // The capture keeps the library's stdout out of the test log for the length of the call.
    StdoutCapture capture;
    Direct direct;
    direct.result = TOOL_ParseSystemParms(loadType, source.c_str(), output.c_str(), &report);
    direct.report = report != nullptr ? report : "";
    return direct;
}

// A complete write into a device succeeds; a regular file that held more
// is cut to the image.
TEST(Compile, OutputIntoADeviceOrALongerFile) {
    CompileSession session;
    const auto source = session.Write("clean.txt", "SYSPARM_FILE_VERSION 7\n");
    struct Case {
        const char *output;
        int loadType;
        int result;
    };
    // Types 1, 2 and 3 written to /dev/null all count as complete writes.
    const Case cases[] = {{"/dev/null", 1, 0}, {"/dev/null", 2, 0}, {"/dev/null", 3, 0}};
    for (const auto &c : cases) {
        const Direct out = CompileTo(source.string(), c.output, c.loadType);
        EXPECT_EQ(out.result, c.result) << c.output << " " << c.loadType << out.report;
    }
    const auto longer = session.Write("longer.bin", std::string(100000, 'x'));
    // A 100000-byte file written as type 2 must shrink to the 5910-byte image, not keep its old
    // tail.
    ASSERT_EQ(CompileTo(source.string(), longer.string(), 2).result, 0);
    const std::string image = vrdn::testing::TempDir::ReadFile(longer);
    ASSERT_EQ(image.size(), 5910u);
    EXPECT_EQ(Le16(image, 0), 1);
}

// An output that cannot be created says nothing about the source: no
// missing or warning lists, unless lines failed under no-fail.
TEST(Compile, UncreatableOutputGivesNoListsForACleanSource) {
    CompileSession session;
    const auto clean = session.Write("clean.txt", "SYSPARM_FILE_VERSION 7\nRXSAMP_CNT 20\nRXSAMP_CNT 21\n");
    // The repeated RXSAMP_CNT would give a warning if the lists were printed, so its absence shows
    // the lists were skipped.
    const Direct out = CompileTo(clean.string(), "/no/such/folder/o.out");
    EXPECT_EQ(out.result, 202);
    EXPECT_FALSE(Contains(out.report, "is missing from")) << out.report;
    EXPECT_FALSE(Contains(out.report, "WARNING:")) << out.report;

    const auto bad = session.Write("bad.txt", "NOT_A_KEYWORD 1\n");
    static int anything = 1;
    // CompileTo does not set no-fail itself, so it is set here just before the call it affects.
    TOOL_SetNoFail(&anything);
    const Direct noFail = CompileTo(bad.string(), "/no/such/folder/o.out");
    EXPECT_EQ(noFail.result, 202);
    EXPECT_TRUE(Contains(noFail.report, "Bad Keyword.")) << noFail.report;
    EXPECT_TRUE(Contains(noFail.report, "ERROR: Parameter MSTYPE is missing from parameter file."))
        << noFail.report;
}

// Nothing is written over the source, whatever name reaches it: not the image
// (an output that is the source) and not the preprocessed text (a source that
// is gen_sysparm.txt of the current folder).
TEST(Compile, RefusesToWriteOverItsSource) {
    CompileSession session;
    const std::string text = "SYSPARM_FILE_VERSION 7\n";
    session.Write("s.sys", text);
    // Every alternative name OtherNamesOf gives for s.sys is used as the output and must be
    // refused with 202 while leaving the source text intact.
    for (const auto &[kind, output] : OtherNamesOf("", "s.sys")) {
        session.Write("s.sys", text); // in place: the links stay
        const Direct out = CompileTo("s.sys", output.string());
        EXPECT_EQ(out.result, 202) << kind;
        EXPECT_TRUE(Contains(out.report, "ERROR: output file " + output.string() + " is the source file s.sys"))
            << kind << out.report;
        EXPECT_TRUE(vrdn::testing::TempDir::ReadFile("s.sys") == text) << kind;
    }
    session.Write("gen_sysparm.txt", text);
    for (const auto &[kind, source] : OtherNamesOf("", "gen_sysparm.txt")) {
        session.Write("gen_sysparm.txt", text);
        // Here the alternative names are used as sources instead; besides the refusal, no image
        // may be created.
        const Direct out = CompileTo(source.string(), "o.bin");
        EXPECT_EQ(out.result, 202) << kind;
        EXPECT_TRUE(Contains(out.report, "ERROR: source file " + source.string() +
                                             " is the preprocessed text gen_sysparm.txt"))
            << kind << out.report;
        EXPECT_TRUE(vrdn::testing::TempDir::ReadFile(source) == text) << kind;
        EXPECT_FALSE(std::filesystem::exists("o.bin")) << kind;
    }
}

// A source name of 1000 characters or more: 201 and nothing else; the
// settings made for the call stay for the next one.
TEST(Compile, OverlongSourceNameLeavesTheSettings) {
    CompileSession session;
    static int anything = 1;
    TOOL_SetNoFail(&anything);
    Sorvind_suppress_errors = 1;
    Sorvind_suppress_warnings = 1;
    // 201 comes back before the call can use or clear the no-fail and suppress settings.
    EXPECT_EQ(CompileTo(std::string(1000, 'a'), "x.bin").result, 201);
    EXPECT_EQ(Sorvind_suppress_errors, 1);
    EXPECT_EQ(Sorvind_suppress_warnings, 1);
    // No-fail still holds: the bad line is reported and the image written.
    const auto out = session.Compile("NOT_A_KEYWORD 1\nRXSAMP_CNT 20\n");
    EXPECT_EQ(out.result, 1);
    ASSERT_EQ(out.image.size(), 72240u);
    EXPECT_EQ(Le16(out.image, 72122), 20);
    // Errors are still suppressed for this compile, and afterwards both flags read 0.
    EXPECT_FALSE(Contains(out.report, "is missing from")) << out.report;
    EXPECT_EQ(Sorvind_suppress_errors, 0);
    EXPECT_EQ(Sorvind_suppress_warnings, 0);
}

// A clean source compiles silently whatever the locale names.
TEST(Compile, CleanSourceIsSilentInEveryLocale) {
    CompileSession session;
    const auto source = session.Write("clean.txt", "#define V 7\nSYSPARM_FILE_VERSION V\n");
    // With LC_ALL and LC_CTYPE unset, LANG alone picks the locale for each round.
    vrdn::testing::ScopedEnv all("LC_ALL", std::nullopt);
    vrdn::testing::ScopedEnv ctype("LC_CTYPE", std::nullopt);
    for (const char *locale : {"C.UTF-8", "POSIX", "en_US.UTF-8", "C"}) {
        vrdn::testing::ScopedEnv lang("LANG", std::string(locale));
        std::string errors;
        CompileSession::Outcome out;
        {
            // Descriptor 2 is captured here while CompileFile captures descriptor 1, so anything
            // the compile prints to stderr ends up in errors.
            StdoutCapture stderrCapture(2);
            out = session.CompileFile(source);
            errors = stderrCapture.Text();
        }
        EXPECT_EQ(out.result, 0) << locale << out.report;
        EXPECT_EQ(errors, "") << locale;
        EXPECT_EQ(Le16(out.image, 71652), 7) << locale;
    }
}

// gen_sysparm.txt is an ordinary file: its mode follows the umask.
TEST(Compile, PreprocessedTextTakesTheUmask) {
    CompileSession session;
    const auto source = session.Write("clean.txt", "SYSPARM_FILE_VERSION 7\n");
    const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {027, 0640}, {0, 0666}};
    for (const auto &[mask, mode] : cases) {
        // Restoring the umask straight after the compile, before any ASSERT can return early,
        // keeps later tests from inheriting the mask.
        const mode_t old = ::umask(mask);
        const auto out = session.CompileFile(source);
        ::umask(old);
        ASSERT_EQ(out.result, 0) << out.report;
        struct stat info {};
        ASSERT_EQ(::stat("gen_sysparm.txt", &info), 0);
        // The expected mode is 0666 with the mask bits removed: 022 gives 0644, 027 gives 0640 and
        // 0 leaves 0666.
        EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mask;
    }
}

} // namespace
} // namespace sysparm_test
