// Audio, coefficient, equalizer, GPIO and key map keywords through
// libsorvind.so: what a compile stores, what print-back writes, what get and
// set exchange with the host.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompileSession.h"
#include "sorvind_sysparm.h"
#include "vrdn/testing/TempDir.h"

namespace {
using sysparm_test::CompileSession;
using sysparm_test::Le16;
using sysparm_test::Le32;

const std::string kSample = SYSPARM_AUDIO_FIXTURES_DIR "/audio.sys";

// Byte offset inside a mode's 1436-byte audio record, the records starting at 44592; Audio(2, 902)
// = 44592 + 2872 + 902 = 48366.
constexpr std::size_t Audio(std::size_t mode, std::size_t offset) { return 44592 + 1436 * mode + offset; }
// Same for the 108-byte codec records from 70440; Codec(8, 106) = 71410.
constexpr std::size_t Codec(std::size_t mode, std::size_t offset) { return 70440 + 108 * mode + offset; }

// Each copy gets a leading space, so "MIC_PGA" + Repeat("1", 17) is the keyword followed by 17
// values.
std::string Repeat(const std::string &value, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " " + value;
    }
    return text;
}

// Tab-separated copies, in the form the print-back writes.
std::string Tabbed(const std::string &value, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\t" + value;
    }
    return text;
}

// Prints an image file back (no-fail: rows of other keyword families may
// not print yet) and gives the text.
std::string PrintBack(CompileSession &session, const std::string &image, int type = 5) {
    const std::string imageFile = session.Write("print.bin", image).string();
    const std::string textFile = (session.Folder() / "print.txt").string();
    // Removing the old text keeps a failed print from handing back the previous call's output.
    std::remove(textFile.c_str());
    // Static because its address is handed to the library and must stay valid after this function
    // returns.
    static int noFail = 1;
    TOOL_SetNoFail(&noFail);
    char *report = nullptr;
    // The return value and report are not checked; only the written text is. Type 7 is used for
    // the image compiled with argument 3.
    TOOL_ParseSystemBinary(type, imageFile.c_str(), textFile.c_str(), &report);
    return vrdn::testing::TempDir::ReadFile(textFile);
}

TEST(AudioSample, CompilesToTheRecordsAndBlocks) {
    CompileSession session;
    const auto out = session.CompileFile(kSample);
    ASSERT_EQ(out.result, 0) << out.report;
    const std::string &img = out.image;
    // Only modes 0–8 get a name, a hangover time and a codec word in the sample; mode 9 below
    // still holds 0.
    for (std::size_t m = 0; m < 9; ++m) {
        // Ten bytes: "My Audio", the mode digit and a terminator.
        EXPECT_EQ(img.substr(Audio(m, 0), 10), "My Audio" + std::to_string(m) + '\0') << m;
        EXPECT_EQ(Le16(img, Audio(m, 902)), 100) << m;
        EXPECT_EQ(Le16(img, Codec(m, 0)), 11 + m) << m;
    }
    EXPECT_EQ(Le16(img, Audio(9, 902)), 0);
    for (std::size_t m = 0; m < 18; ++m) {
        EXPECT_EQ(Le16(img, Audio(m, 18)), 100 + m) << m;
        // The word is read as signed: mode 0 holds -9 and mode 17 holds 8.
        EXPECT_EQ(static_cast<int16_t>(Le16(img, Audio(m, 20))), -9 + static_cast<int>(m)) << m;
        // Pairs of offset within the record and the value every mode holds there.
        const std::array<std::pair<std::size_t, uint16_t>, 10> echo = {{{876, 31},
                                                                        {878, 4},
                                                                        {880, 4352},
                                                                        {882, 4},
                                                                        {874, 256},
                                                                        {886, 286},
                                                                        {892, 36992},
                                                                        {888, 4},
                                                                        {884, 5},
                                                                        {890, 16383}}};
        for (const auto &[offset, value] : echo) {
            EXPECT_EQ(Le16(img, Audio(m, offset)), value) << m << " at " << offset;
        }
        // Modes 9–17 carry different expander values from modes 0–8.
        const bool upper = m >= 9;
        EXPECT_EQ(Le16(img, Audio(m, 914)), upper ? 200 : 100) << m;
        EXPECT_EQ(Le16(img, Audio(m, 920)), upper ? 81 : 163) << m;
        EXPECT_EQ(Le16(img, Audio(m, 916)), 50) << m;
        EXPECT_EQ(Le16(img, Audio(m, 918)), 16384) << m; // computed while U was 100
        EXPECT_EQ(Le16(img, Audio(m, 936)), 200) << m;
        EXPECT_EQ(Le16(img, Audio(m, 942)), 81) << m;
        EXPECT_EQ(Le16(img, Audio(m, 940)), 4096) << m;
    }
    const std::array<uint16_t, 4> fixed = {3968, 1, 2, 3};
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        // A fixed four-word block outside the per-mode records.
        EXPECT_EQ(Le16(img, 34926 + 2 * i), fixed[i]);
    }
    // Mode 0's 32-bit word has its top bit set and prints back as -2147483647.
    EXPECT_EQ(Le32(img, Audio(0, 32)), 0x80000001u);
    EXPECT_EQ(Le32(img, Audio(8, 32)), 70007u);
    EXPECT_EQ(Le16(img, Audio(0, 472)), 2);      // stored as given, printed as 1
    EXPECT_EQ(Le16(img, Audio(0, 114)), 0xFFFD); // ECHO_CNG_BIAS -3
    EXPECT_EQ(Le16(img, Audio(0, 542)), 0x1234); // ECHO_STABLE_COEF_THRESH mode 0
    EXPECT_EQ(Le16(img, Audio(0, 544)), 0x5678);
    // Sections and groups lie reversed.
    const std::vector<uint16_t> cng = {5, 4, 3, 2, 1, 10, 9, 8, 7, 6};
    for (std::size_t i = 0; i < cng.size(); ++i) {
        // ECHO_NLP_CNG_FILTER 17 was given 1…10, and each group of five is stored reversed.
        EXPECT_EQ(Le16(img, Audio(17, 476 + 2 * i)), cng[i]) << i;
    }
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Le16(img, Audio(3, 588 + 2 * (5 + i))), 5 - i) << i;                 // VOICE_DAC 3 2
        EXPECT_EQ(Le16(img, 70660 + 2 * i), 5 - i) << i;                               // PR_DAC_IIR 2 1
        EXPECT_EQ(Le16(img, 43464 + 250 + 2 * (20 + i)), 25 - i) << i;                 // AUDVOC_AEQCOF 5 5
        EXPECT_EQ(Le16(img, 43764 + 2 * (15 + i)), 1 + i) << i;                        // AUDVOC_AEQPATHGAIN 3
        EXPECT_EQ(Le16(img, Audio(4, 1216 + 18 * 8 + 2 * i)), i < 3 ? 1 + i : 0) << i; // volume step 8
    }
    EXPECT_EQ(Le16(img, Audio(4, 1216 + 18 * 9 + 6)), 4); // ZEPHRA_VOICE_MAX_GAIN_DB low of step 9
    // Signed words of the DC estimate block that starts at 42944.
    EXPECT_EQ(static_cast<int16_t>(Le16(img, 42944)), -1);
    EXPECT_EQ(static_cast<int16_t>(Le16(img, 42948)), -3);
    // GPIO entry 5 is five bytes at 71736 + 5·5.
    EXPECT_EQ(img.substr(71761, 5), std::string("\x01\x03\x02\x01\x01", 5));
    // KEYMAP bytes from 72056; the 255 is the end mark, and print-back stops there.
    EXPECT_EQ(img.substr(72056, 4), std::string("\x0A\x14\xFF\x1E", 4));
}

// One line each; the word at the offset of mode 0's record (or the given
// absolute place) after the compile.
TEST(AudioValues, SilentValueRules) {
    // One source line, the byte offset to read, and the 16-bit word expected there.
    struct Case {
        std::string line;
        std::size_t at;
        uint16_t value;
    };
    const Case cases[] = {
        {"MIC_PGA 300" + Repeat("1", 17), Audio(0, 26), 0},        // out of its class: 0
        {"MIC_PGA 7 x1" + Repeat("1", 16), Audio(1, 26), 7},       // not a number: the token before
        {"MIC_PGA x1" + Repeat("1", 17), Audio(0, 26), 0},         // the first token: 0
        {"ECHO_DUAL_EC_DT_HANGOVER_TIME 65530", Audio(8, 902), 0}, // above 65525
        {"ECHO_DUAL_EC_DT_HANGOVER_TIME 65525", Audio(8, 902), 65525},
        {"EXT_SPEAKER_ENABLE 2" + Repeat("1", 17), Audio(0, 24), 0},
        {"VOICE_DUALMIC_ENABLE 2" + Repeat("3", 17), Audio(1, 728), 0},
        {"ECHO_CNG_BIAS -32768" + Repeat("1", 17), Audio(0, 114), 0x8000},
        {"ECHO_CNG_BIAS 32768" + Repeat("1", 17), Audio(0, 114), 0},
        {"ECHO_DUAL_EC_ECLEN" + Repeat("10", 18), Audio(0, 886), 9}, // before any block size: L - 1
        {"ECHO_DUAL_EC_BLOCKSIZE" + Repeat("65535", 18), Audio(0, 882), 65535},
        {"AUDVOC_ADAC_IIR_HPF_CUTOFF_FREQ" + Repeat("9", 9), Codec(8, 106), 9},
        {"ECHO_SUBBAND_NLP_DL_DELAY_ADJ" + Repeat("4", 19), Audio(17, 254), 4}, // extra tokens ignored
        {"AUDIO_PARM_MAGIC ABCDEFGHIJKLMNOP", Audio(0, 14), '0'},  // 14 characters kept, then the digit
        {"PR_DAC_IIR 1 5 1 2 70000 4 5", Codec(1, 4 + 2 * 22), 0}, // coefficients never fail
        {"AUDVOC_PEQPATHOFST 5 1 2 3 4 5 x", 43392 + 2 * 35, 5},
    };
    for (const Case &c : cases) {
        // Each case compiles in a session of its own.
        CompileSession session;
        const auto out = session.Compile(c.line + "\n", 1, true);
        EXPECT_EQ(Le16(out.image, c.at), c.value) << c.line;
    }
}

// Lines refused as a whole: the status at its position, the image as the
// defaults left it.
TEST(AudioValues, RefusedIndexesStoreNothing) {
    struct Case {
        std::string line;
        const char *problem;
    };
    const Case cases[] = {
        {"VOICE_DAC 18 1 1 2 3 4 5", "Token 2 -- Out-of-range parameter."},
        {"VOICE_DAC 255 1 1 2 3 4 5", "Token 2 -- Out-of-range parameter."},
        {"VOICE_ADC 3 0 1 2 3 4 5", "Token 3 -- Out-of-range parameter."},
        {"VOICE_ADC_D1 3 8 1 2 3 4 5", "Token 3 -- Out-of-range parameter."},
        {"ECHO_FAR_IN_FILTER 9" + Repeat("1", 10), "Token 2 -- Out-of-range parameter."},
        {"ECHO_NLP_UL_GAIN_TABLE 9 1 2 3 4 5 6", "Token 2 -- Out-of-range parameter."},
        {"ECHO_STABLE_COEF_THRESH 65535 1 2", "Token 2 -- Out-of-range parameter."},
        {"ECHO_SUBBAND_NLP_UL_MARGIN_WB 18" + Repeat("1", 24), "Token 2 -- Out-of-range parameter."},
        {"ZEPHRA_VOICE_THRES_DB 0 11 1 2 3", "Token 3 -- Out-of-range parameter."},
        {"ZEPHRA_VOICE_GAIN_STEP_DN_DB256 18 0 1", "Token 2 -- Out-of-range parameter."},
        {"PR_DAC_IIR 9 1 1 2 3 4 5", "Token 2 -- Out-of-range parameter."},
        {"AUDVOC_AEQCOF 6 1 1 2 3 4 5", "Token 2 -- Out-of-range parameter."},
        {"AUDVOC_ADAC_IIR 0 0 1 2 3 4 5", "Token 3 -- Out-of-range parameter."},
        {"AUDVOC_PEQCOF 0 6 1 2 3 4 5", "Token 3 -- Out-of-range parameter."},
        {"AUDVOC_AEQPATHGAIN 6 1 2 3 4 5", "Token 2 -- Out-of-range parameter."},
        {"ECHO_SUBBAND_NLP_FILTERED_GAIN_ALPHA" + Repeat("1", 17),
         "Token 19 -- Too few parameters, minimum = 19."},
        {"KEYMAP 64 1", "Token 2 -- Out-of-range parameter."},
        {"KEYMAP 1", "Token 3 -- Too few parameters, minimum = 3."},
        {"GPIO 64 1 1 1 1 1", "Token 2 -- Out-of-range parameter."},
        {"GPIO x 1 1 1 1 1", "Token 2 -- Unrecognized parameter."},
    };
    CompileSession session;
    // A comment-only compile gives the image with nothing but defaults, the baseline for every
    // refused line.
    const auto defaults = session.Compile("COMMENT\n");
    ASSERT_EQ(defaults.result, 0);
    for (const Case &c : cases) {
        const auto out = session.Compile(c.line + "\n", 1, true);
        EXPECT_EQ(out.result, 1) << c.line;
        EXPECT_NE(out.report.find(c.problem), std::string::npos) << c.line << "\n"
                                                                 << out.report.substr(0, 400);
        // Byte-for-byte equal to the baseline: a refused line writes nothing.
        EXPECT_TRUE(out.image == defaults.image) << c.line;
    }
}

TEST(AudioValues, NameLongerThanFourteenCharacters) {
    CompileSession session;
    const auto out = session.Compile("AUDIO_PARM_MAGIC ABCDEFGHIJKLMNO\n", 1, true);
    EXPECT_EQ(out.result, 1);
    EXPECT_NE(out.report.find("Token 2 -- Out-of-range parameter."), std::string::npos);
    // The line is reported out of range, yet mode 2's record still holds the first 14 characters,
    // its mode digit and a terminator.
    EXPECT_EQ(out.image.substr(Audio(2, 0), 16), std::string("ABCDEFGHIJKLMN2\0", 16));
}

TEST(AudioValues, ZeroDivisorsGiveZeroAndAWarningPerMode) {
    CompileSession session;
    // EXPANDER_C is 50 in every mode, EXPANDER_UPPER_LIMIT_UL is 0 only in mode 0 and 4 elsewhere,
    // and EXPANDER_B_SIDETONE is 0 in every mode.
    const auto out = session.Compile("EXPANDER_C" + Repeat("50", 18) + "\nEXPANDER_UPPER_LIMIT_UL 0" +
                                     Repeat("4", 17) + "\nEXPANDER_B_SIDETONE" + Repeat("0", 18) + "\n");
    ASSERT_EQ(out.result, 0) << out.report;
    EXPECT_EQ(Le16(out.image, Audio(5, 916)), 50);
    // With nothing else set, the word derived from EXPANDER_C comes out 0 instead of 16384 as in
    // the sample.
    EXPECT_EQ(Le16(out.image, Audio(5, 918)), 0);
    EXPECT_EQ(Le16(out.image, Audio(0, 956)), 0);
    // Mode 1's divisor is 4, so its derived word is stored normally.
    EXPECT_EQ(Le16(out.image, Audio(1, 956)), 4096);
    EXPECT_EQ(Le16(out.image, Audio(17, 942)), 0);
    EXPECT_NE(out.report.find(
                  "WARNING: Parameter EXPANDER_C (audio mode 17) divides by zero; derived word set to 0.\n"),
              std::string::npos);
    EXPECT_NE(out.report.find("WARNING: Parameter EXPANDER_UPPER_LIMIT_UL (audio mode 0) divides by zero"),
              std::string::npos);
    // Modes with a non-zero divisor get no warning.
    EXPECT_EQ(out.report.find("EXPANDER_UPPER_LIMIT_UL (audio mode 1)"), std::string::npos);
}

TEST(AudioRepeats, WarningsOnStandardOutput) {
    const std::string kCalNote = "set cal signature to default\r\n"; // every compile of an uncalibrated image
    CompileSession session;
    // VOICE_DAC 3 2 and ECHO_NLP_CNG_FILTER 4 repeat, while VOICE_DAC 3 3 is another group and is
    // no repeat. COMP_BIQUAD_FILTER 1 also appears twice, yet no warning for it is expected.
    const std::string twice = "VOICE_DAC 3 2 1 2 3 4 5\nVOICE_DAC 3 2 6 7 8 9 10\n"
                              "ECHO_NLP_CNG_FILTER 4" +
                              Repeat("1", 10) + "\nECHO_NLP_CNG_FILTER 4" + Repeat("2", 10) +
                              "\nVOICE_DAC 3 3 1 2 3 4 5\nCOMP_BIQUAD_FILTER 1" + Repeat("1", 10) +
                              "\nCOMP_BIQUAD_FILTER 1" + Repeat("1", 10) + "\n";
    auto out = session.Compile(twice);
    ASSERT_EQ(out.result, 0) << out.report;
    EXPECT_EQ(out.stdoutText,
              "WARNING: Parameter VOICE_DAC (audio mode 3, group 2) appeared multiple times.\n"
              "WARNING: Parameter ECHO_NLP_CNG_FILTER (audio mode 4) appeared multiple times.\n" +
                  kCalNote);
    // Group 2 of mode 3 starts at 598; the second line's 6…10, stored reversed, put 10 first.
    EXPECT_EQ(Le16(out.image, Audio(3, 588 + 10)), 10); // the second line wins

    // A source compiled again in the same process starts with fresh marks.
    out = session.Compile("VOICE_DAC 3 2 1 2 3 4 5\n");
    EXPECT_EQ(out.stdoutText, kCalNote);

    // The global is not reset here, so it stays 1 for the rest of the process.
    Sorvind_suppress_warnings = 1;
    out = session.Compile(twice);
    EXPECT_EQ(out.stdoutText, kCalNote);
}

TEST(AudioPrint, LineForms) {
    CompileSession session;
    const auto out = session.CompileFile(kSample);
    ASSERT_EQ(out.result, 0) << out.report;
    const std::string text = PrintBack(session, out.image);
    // Each piece only has to occur somewhere in the text; their order is not checked.
    const std::string expected[] = {
        "AUDIO_PARM_MAGIC\tMy_Audio\n",
        "SPEAKER_"
        "PGA\t100\t101\t102\t103\t104\t105\t106\t107\t108\t109\t110\t111\t112\t113\t114\t115\t116\t117\n",
        "EXT_SPEAKER_PGA\t-9\t-8\t-7\t-6\t-5\t-4\t-3\t-2\t-1\t0\t1\t2\t3\t4\t5\t6\t7\t8\n",
        "AUDVOC_ANACR0\t-2147483647\t70000\t70001\t70002\t70003\t70004\t70005\t70006\t70007\n",
        "\nECHO_CANCELLING_ENABLE\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n",
        "\nECHO_SUBBAND_NLP_ENABLE\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n"
        "ECHO_CNG_ENABLE\t1",
        "ECHO_CNG_BIAS\t65533\t3\t4",
        "ECHO_NLP_RELATIVE_OFFSET_DTALK\t\t-4\t-3\t-2\t-1\t0\t1\t2\t3\t4\n",
        "ECHO_STABLE_COEF_THRESH\t0\t0x1234\t0x5678\nECHO_STABLE_COEF_THRESH\t1\t0x0000\t0x0000\n",
        "ECHO_STABLE_COEF_THRESH\t8\t0x0000\t0x0000\n\n\n",
        "\n\n// Setup Echo canceller NLP CNG filter Coefficients\n//\n// Coefficient order:\tmode    "
        "bx1\tbx2\tbx0\tax1"
        "     ax2     bx1     bx2     bx0     ax1     ax2\nECHO_NLP_CNG_FILTER\t0\t0x0000",
        "\nECHO_NLP_CNG_"
        "FILTER\t17\t0x0001\t0x0002\t0x0003\t0x0004\t0x0005\t0x0006\t0x0007\t0x0008\t0x0009\t0x000A\n\n",
        "\n\n// Setup Echo canceller FAR IN filter Coefficients\n\n// Coefficient order:",
        "\nECHO_FAR_IN_"
        "FILTER\t8\t0x000B\t0x000C\t0x000D\t0x000E\t0x000F\t0x0010\t0x0011\t0x0012\t0x0013\t0x0014\n\n",
        "\nCOMP_BIQUAD_FILTER\t0\t0x0000",
        "COMP_BIQUAD_"
        "FILTER\t2\t0x0015\t0x0016\t0x0017\t0x0018\t0x0019\t0x001a\t0x001b\t0x001c\t0x001d\t0x001e\n",
        "COMP_BIQUAD_"
        "FILTER\t8\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\n\n",
        "\nCOMP_BIQUAD_GAIN\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\n\n",
        "\n//\t\tmode\tgroup\tcoefficients\n//"
        "------------------------------------------------------------------------\n"
        "VOICE_DAC       0       1\t0x0000",
        "VOICE_DAC       3       2\t0x0001\t0x0002\t0x0003\t0x0004\t0x0005\n",
        "VOICE_DAC       3       7\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\n\nVOICE_DAC       4       1",
        "// \t\t\tmode\tUplink Energy profile\nECHO_NLP_UL_GAIN_TABLE\t0\t1\t2\t3\t4\t5\t6\n",
        "ECHO_NLP_DL_GAIN_TABLE\t8\t7\t8\t9\t10\t11\t12\n\n",
        "COMPRESS_COEF_FIR1\t5\t-5\t-4\t-3\t-2\t-1\t0\t1\t2\t3\t4\t5\n",
        "COMPRESS_DL_FIR1_G1LIN\t-1\t-2\t-3",
        "// \t\t\tmode\tvolume\tLow\t\tMid\t\tHigh\nZEPHRA_VOICE_THRES_DB\t4\t0\t0\t0\t0\n",
        "ZEPHRA_VOICE_THRES_DB\t4\t8\t1\t2\t3\n\n// \t\t\tmode\tvolume",
        "//\t\t\t\t\t\t\tMode\tVol\tValue\nZEPHRA_VOICE_GAIN_STEP_UP_DB256\t0\t0\t0\n",
        "ZEPHRA_VOICE_GAIN_STEP_UP_DB256\t17\t0\t9\n",
        "//\t\t\t\t\t\t\t\t\tMode\tVol\tValue\nZEPHRA_VOICE_MAX_GAIN_DB_SCALE_FACTOR\t0\t0\t0\n",
        "TESSORA_VOICE_ENABLE\t1\t1",
        "MIRVANE_VOICE_SLOW_DETECTOR_MAX_SUPP_DB\t-20\t-19",
        "ECHO_DUAL_EC_DT_HANGOVER_TIME\t100\n\n",
        "ECHO_DUAL_EC_ECLEN" + Tabbed("256", 18) + "\n",
        "EXPANDER_B\t100\t100\t100\t100\t100\t100\t100\t100\t100\t200\t200",
        "\nTHRESH_SNR_DC_EST\t-1\t2\t-3\t4\n",
        "WGH_LMMSE_DC_EST\t1 2 3 4 5 \n",
        "ADAP_FIR_DC_EST\t-7\t-6\t-5\t-4\t-3\t-2\t-1\t0\t1\t2\t3\t4\t5\t6\t7\t\n",
        "PR_DAC_IIR       2       1\t0x0001\t0x0002\t0x0003\t0x0004\t0x0005\n",
        "\n//\t\tmode\tgroup\tcoefficients\n// Equalizer_mode - Normal       band     B0        B1        A1 "
        "       B2"
        "       A2\nAUDVOC_AEQCOF       0       1",
        "AUDVOC_AEQCOF       5       5\t0x0015\t0x0016\t0x0017\t0x0018\t0x0019\n\n",
        "\n//\t\tEqualizer_mode    Band1_Gain   Band2_Gain   Band3_Gain   Band4_Gain  Band5_Gain\n//\t\t----",
        "AUDVOC_AEQPATHGAIN       3\t0x0001\t0x0002\t0x0003\t0x0004\t0x0005\n",
        "AUDVOC_PEQPATHOFST       5\t0x0001\t0x0002\t0x0003\t0x0004\t0x0005\t0x0006\n",
        "GPIO\t0\t0\t0\t0\t0\nGPIO\t0\t0\t0\t0\t0\nGPIO\t0\t0\t0\t0\t0\nGPIO\t0\t0\t0\t0\t0\nGPIO\t0\t0\t0\t0"
        "\t0\n"
        "GPIO\t1\t3\t2\t1\t1\n",
        "KEYMAP\t0\t10\t// Offset: 72056 (0x11978)\nKEYMAP\t1\t20\t// Offset: 72057 (0x11979)\n"
        "KEYMAP\t2\t255\t// Offset: 72058 (0x1197a)\n",
    };
    for (const std::string &piece : expected) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
    // The sample's KEYMAP has 255 at entry 2.
    EXPECT_EQ(text.find("KEYMAP\t3"), std::string::npos); // ends after the first end mark
    EXPECT_EQ(text.find("GPIO\t5"), std::string::npos);   // numbers are not printed
    EXPECT_EQ(text.find("COMP_BIQUAD_FILTER\t9"), std::string::npos);
    EXPECT_EQ(text.find("ZEPHRA_VOICE_THRES_DB\t4\t9"), std::string::npos);
    EXPECT_EQ(text.find("Invalid audio keyword"), std::string::npos);

    // Compiled with argument 3 and printed as type 7, the name and the SPEAKER_PGA line come out
    // the same.
    const auto area = session.CompileFile(kSample, 3);
    ASSERT_EQ(area.result, 0) << area.report;
    const std::string areaText = PrintBack(session, area.image, 7);
    EXPECT_NE(areaText.find("AUDIO_PARM_MAGIC\tMy_Audio\n"), std::string::npos);
    EXPECT_NE(areaText.find(expected[1]), std::string::npos);
}

TEST(AudioPrint, EchoLengthPrintStoresItsRatioAndDefaultsPrintZeros) {
    CompileSession session;
    const auto out = session.Compile("ECHO_DUAL_EC_BLOCKSIZE" + Repeat("31", 18) + "\nECHO_DUAL_EC_ECLEN" +
                                     Repeat("256", 18) + "\nKEYMAP 0 255\n");
    ASSERT_EQ(out.result, 0) << out.report;
    const std::string text = PrintBack(session, out.image);
    // Keywords the source never set still print, with a zero for every mode.
    EXPECT_NE(text.find("AUDIO_CHANNEL" + Tabbed("0", 18) + "\n"), std::string::npos);
    EXPECT_NE(text.find("KEYMAP\t0\t255\t// Offset: 72056 (0x11978)\nRXSAMP_CNT"), std::string::npos)
        << text.substr(text.find("KEYMAP"), 200);
    const std::string written = (session.Folder() / "after.bin").string();
    // The image written after print-back shows what printing stored.
    ASSERT_EQ(TOOL_WriteBinary(1, written.c_str()), 0);
    const std::string after = vrdn::testing::TempDir::ReadFile(written);
    for (std::size_t m = 0; m < 18; ++m) {
        EXPECT_EQ(Le16(after, Audio(m, 888)), 8) << m; // 256 / (31 + 1)
    }
}

std::vector<uint16_t> GetWords(const char *keyword, int expected = 0) {
    // Zero-filled, so words past the answer read 0; SPEAKER_PGA's word 18 shows this.
    std::array<uint8_t, 5000> value{};
    uint8_t format = 0;
    uint8_t count = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    EXPECT_EQ(TOOL_GetParm(keyword, &format, &count, &lo, &hi, value.data()), expected) << keyword;
    std::vector<uint16_t> words(value.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Each pair of bytes is decoded little-endian.
        words[i] = static_cast<uint16_t>(value[2 * i] | (value[2 * i + 1] << 8));
    }
    return words;
}

int SetText(const char *keyword, const std::string &text) {
    std::array<char, 5000> value{};
    // At most 4999 characters are copied, so the zeroed array keeps a terminator.
    text.copy(value.data(), value.size() - 1);
    const uint8_t format = 5;
    return TOOL_SetParm(keyword, &format, value.data());
}

TEST(AudioAccess, GetAnswersEveryModeInTextOrder) {
    CompileSession session;
    const auto out = session.CompileFile(kSample);
    ASSERT_EQ(out.result, 0) << out.report;
    ASSERT_EQ(TOOL_ReadBinary(1, session.Write("in.bin", out.image).c_str()), 0);
    auto words = GetWords("SPEAKER_PGA");
    EXPECT_EQ(words[0], 100);
    EXPECT_EQ(words[17], 117);
    EXPECT_EQ(words[18], 0); // 18 words only
    words = GetWords("AUDVOC_ANACR0");
    EXPECT_EQ(words[0], 0x0001);
    EXPECT_EQ(words[1], 0x8000);
    EXPECT_EQ(words[2], 70000 & 0xFFFF);
    words = GetWords("VOICE_DAC");
    for (std::size_t k = 0; k < 5; ++k) {
        // Nine modes × 7 groups × 5 words, with groups counted from 1: mode 3 group 2 gives (21 +
        // 1)·5 = 110. Get answers 1…5 in text order, not reversed as in the image.
        EXPECT_EQ(words[(3 * 7 + 1) * 5 + k], 1 + k);
    }
    words = GetWords("ECHO_NLP_CNG_FILTER");
    EXPECT_EQ(words[17 * 10], 1);
    EXPECT_EQ(words[17 * 10 + 9], 10);
    words = GetWords("ZEPHRA_VOICE_THRES_DB");
    // Eleven volumes of 3 words per mode: mode 4, volume 8, word 2 is (44 + 8)·3 + 2 = 158.
    EXPECT_EQ(words[(4 * 11 + 8) * 3 + 2], 3);
    words = GetWords("ZEPHRA_VOICE_GAIN_STEP_UP_DB256");
    EXPECT_EQ(words[17 * 11], 9);
    words = GetWords("ECHO_DUAL_EC_DT_HANGOVER_TIME");
    EXPECT_EQ(words[8], 100);
    EXPECT_EQ(words[9], 0);
    words = GetWords("PR_DAC_IIR");
    // 25 words per mode: mode 2, group 1 starts at 50.
    EXPECT_EQ(words[2 * 25], 1);
    EXPECT_EQ(words[2 * 25 + 4], 5);
    words = GetWords("AUDVOC_AEQPATHGAIN");
    EXPECT_EQ(words[3 * 5], 1);
    words = GetWords("KEYMAP");
    // KEYMAP bytes 10 and 20 packed into one word: 0x140A.
    EXPECT_EQ(words[0], 0x140A);
    words = GetWords("GPIO");
    EXPECT_EQ(words[12] >> 8, 1); // byte 25, entry 5 byte 0
    // These two keywords refuse a get with status 1.
    GetWords("ECHO_DUAL_EC_BLOCKSIZE", 1);
    GetWords("ECHO_NLP_DL_PERSISTENCE_LEAK", 1);
    words = GetWords("AUDIO_PARM_MAGIC");
    EXPECT_EQ(words[0], 0);
    // The empty text is written: the host does not get its own bytes back.
    std::array<char, 5000> magic{};
    magic.fill('Z');
    uint8_t format = 0;
    uint8_t count = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    EXPECT_EQ(TOOL_GetParm("AUDIO_PARM_MAGIC", &format, &count, &lo, &hi, magic.data()), 0);
    // Only the first byte is written; the rest keep the fill.
    EXPECT_EQ(magic[0], '\0');
    EXPECT_EQ(magic[1], 'Z');
}

TEST(AudioAccess, SetIsParsedLikeALine) {
    CompileSession session;
    ASSERT_EQ(session.Compile("COMMENT\n").result, 0);
    EXPECT_EQ(SetText("VOICE_DAC", "3 2 1 2 3 4 5"), 0);
    EXPECT_EQ(GetWords("VOICE_DAC")[(3 * 7 + 1) * 5 + 4], 5);
    // Mode 4 group 2 is still 0 afterwards.
    EXPECT_EQ(SetText("VOICE_DAC", "4 2 1 2"), 1); // too few: nothing stored
    EXPECT_EQ(GetWords("VOICE_DAC")[(4 * 7 + 1) * 5], 0);
    // SPEAKER_PGA needs 18 values. Three are refused, and 19 are accepted, with word 17 then
    // holding the 18th value.
    EXPECT_EQ(SetText("SPEAKER_PGA", "1 2 3"), 1);
    EXPECT_EQ(SetText("SPEAKER_PGA", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"), 0);
    EXPECT_EQ(GetWords("SPEAKER_PGA")[17], 18);
    EXPECT_EQ(SetText("PR_DAC_IIR", "8 5 1 2 3 4 5"), 0);
    // Mode 8, group 5, last word: 8·25 + 24 = 224.
    EXPECT_EQ(GetWords("PR_DAC_IIR")[8 * 25 + 24], 5);
    EXPECT_EQ(SetText("AUDVOC_PEQPATHGAIN", "1 2 3"), 1);
    EXPECT_EQ(SetText("KEYMAP", "63 77"), 0);
    // Entry 63 is byte 63, the high byte of word 31.
    EXPECT_EQ(GetWords("KEYMAP")[31] >> 8, 77);
    // GPIO: groups of six placed by their number.
    EXPECT_EQ(SetText("GPIO", "5 1 3 2 1 1 63 0 1 2 0 1"), 0);
    auto gpio = GetWords("GPIO");
    // Entry 63 starts at 63·5 = 315, the high byte of word 157.
    EXPECT_EQ(gpio[157] >> 8, 0);                     // entry 63 byte 0 at 315
    EXPECT_EQ(gpio[158], 0x0201);                     // entry 63 bytes 1, 2
    EXPECT_EQ(SetText("GPIO", "6 1 1 1 1 1 7 1"), 1); // entry 6 stored, the rest incomplete
    // Entry 6 starts at byte 30, so bytes 30 and 31 form word 15.
    EXPECT_EQ(GetWords("GPIO")[15], 0x0101);          // bytes 30, 31: entry 6 bytes 0, 1
    std::string tooMany;
    for (int i = 0; i < 65; ++i) {
        tooMany += "0 0 0 0 0 0 ";
    }
    // 65 entries of six values each are refused.
    EXPECT_EQ(SetText("GPIO", tooMany), 1);
    EXPECT_EQ(SetText("GPIO", "9 1 3 2 1 2"), 1); // the failing value stops the entry
    gpio = GetWords("GPIO");
    EXPECT_EQ(gpio[22] >> 8, 1); // entry 9 byte 0 at 45
    // The entry's bytes 45–49 get 1, 3, 2, 1 and, because the last value fails, 0 in byte 49. Word
    // 24 therefore is 0x0001.
    EXPECT_EQ(gpio[24], 0x0001); // bytes 48 (3rd... byte 3 = 1), 49 (byte 4 = 0)
}

TEST(KeymapAndGpio, FailingValues) {
    CompileSession session;
    auto out = session.Compile("KEYMAP 3 300\n", 1, true);
    EXPECT_EQ(out.result, 1);
    // The refused line leaves entry 3 at 255, and the message reports 0.
    EXPECT_EQ(static_cast<uint8_t>(out.image.at(72059)), 255);
    EXPECT_NE(out.report.find("KEYMAP scan_code[3] 0 out of range...\n"), std::string::npos);
    EXPECT_NE(out.report.find("Token 3 -- Out-of-range parameter."), std::string::npos);
    out = session.Compile("KEYMAP 4 q\n", 1, true);
    EXPECT_EQ(static_cast<uint8_t>(out.image.at(72060)), 255);
    EXPECT_NE(out.report.find("KEYMAP scan_code[4] 0 out of range...\n"), std::string::npos);
    EXPECT_NE(out.report.find("Token 3 -- Unrecognized parameter."), std::string::npos);

    out = session.Compile("GPIO 5 1 3 2 1 2\n", 1, true);
    // Byte 4 of entry 5 fails and is stored as 0; bytes 0–3 keep the values given.
    EXPECT_EQ(out.image.substr(71761, 5), std::string("\x01\x03\x02\x01\x00", 5));
    EXPECT_NE(out.report.find("Token 7 -- Out-of-range parameter."), std::string::npos);
    out = session.Compile("GPIO 6 1 y 2 1 1\n", 1, true);
    // The failing token 4 stops entry 6 after byte 0.
    EXPECT_EQ(out.image.substr(71766, 5), std::string("\x01\x00\x00\x00\x00", 5));
    EXPECT_NE(out.report.find("Token 4 -- Unrecognized parameter."), std::string::npos);

    out = session.Compile("THRESH_SNR_DC_EST 1 -2 40000 9\n", 1, true);
    // 1 and -2 go to 42944 and 42946. 40000 fails, so 42948 gets 0 and the value after it is never
    // read.
    EXPECT_EQ(Le16(out.image, 42946), 0xFFFE);
    EXPECT_EQ(Le16(out.image, 42948), 0);
    EXPECT_EQ(Le16(out.image, 42950), 0); // after the failing value: untouched
    EXPECT_NE(out.report.find("Token 4 -- Out-of-range parameter."), std::string::npos);
    out = session.Compile("WGH_LMMSE_DC_EST 1 -2 zz 4 5\n", 1, true);
    // 1 and -2 go to 42952 and 42954, and the failing zz at 42956 repeats -2.
    EXPECT_EQ(Le16(out.image, 42956), 0xFFFE); // not a number: the previous value
    EXPECT_NE(out.report.find("Token 4 -- Unrecognized parameter."), std::string::npos);
}

// The whole grown sample printed back and compiled again gives the same
// image but for these places.
TEST(AudioPrint, RoundTripOfTheSample) {
    struct Exception {
        const char *keyword;
        std::size_t offset;
        std::size_t bytes;
    };
    // Places where the second compile is expected to differ, with the reason in the text.
    std::vector<Exception> exceptions = {
        {"ECHO_CNG_BIAS mode 0: signed, printed unsigned (-3 comes back as 0)", Audio(0, 114), 2},
        {"ECHO_CANCELLING_ENABLE mode 0: 2 prints as 1", Audio(0, 472), 2},
        {"ZEPHRA_VOICE_MAX_GAIN_DB mode 4 step 9: steps 9 and 10 are not printed",
         Audio(4, 1216 + 18 * 9 + 6), 6},
        {"ZEPHRA_VOICE_MAX_GAIN_DB_SCALE_FACTOR mode 0 step 10", Audio(0, 1216 + 18 * 10 + 16), 2},
        {"COMP_BIQUAD_FILTER mode 10: modes 9..17 are not printed", Audio(10, 516), 20},
        {"GPIO entry 5: printed without its number", 71736 + 25, 5},
        {"KEYMAP entry 3: after the first end mark", 72059, 1},
        {"checksum", 71654, 2},
    };
    for (std::size_t m = 9; m < 18; ++m) {
        // Modes 9–17 differ because U changes after C is derived.
        exceptions.push_back({"EXPANDER_C derived word: EXPANDER_B changed U after C", Audio(m, 918), 2});
    }
    CompileSession session;
    const auto first = session.CompileFile(kSample);
    ASSERT_EQ(first.result, 0) << first.report;
    const std::string text = PrintBack(session, first.image);
    const auto second = session.Compile(text, 1, true);
    // 72240 bytes, the full image size.
    ASSERT_EQ(second.image.size(), 72240u);
    std::string a = first.image;
    std::string b = second.image;
    for (const auto &e : exceptions) {
        // Each listed place must still differ, so a stale entry fails the test. It is then zeroed
        // in both images.
        EXPECT_NE(a.substr(e.offset, e.bytes), b.substr(e.offset, e.bytes)) << e.keyword;
        a.replace(e.offset, e.bytes, e.bytes, '\0');
        b.replace(e.offset, e.bytes, e.bytes, '\0');
    }
    // The rest is compared word by word so a failure names its offset.
    for (std::size_t at = 0; at < a.size(); at += 2) {
        EXPECT_EQ(Le16(a, at), Le16(b, at)) << "offset " << at;
    }
}
} // namespace
