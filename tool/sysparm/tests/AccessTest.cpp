/*
 * Tests the sysparm tool end to end through its C API. The tests compile a fixture sample into
 * independent, dependent and whole-area images and check bytes at fixed offsets. They print images
 * back to text with TOOL_ParseSystemBinary, checking banners, lines, error results and the refusal
 * to write over the input. A compile–print–compile round trip is compared against listed
 * exceptions. Parameters are got, set and queried for options on a loaded image, and the results
 * are checked through written images.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "CompileSession.h"
#include "OtherNames.h"
#include "RoundTripExceptions.h"
#include "sorvind_sysparm.h"
#include "vrdn/testing/TempDir.h"

namespace sysparm_test {
namespace {

using vrdn::testing::TempDir;

bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// SYSPARM_FIXTURES_DIR comes from the build, as a string literal joined to the name.
const std::string kSample = SYSPARM_FIXTURES_DIR "/sample.sys";

struct Printed {
    int result = -1;
    std::string report;
    std::string text;
};

// The text file is named after the load type and the no-fail flag and is read back whole. Prints
// append to it, so repeated calls with the same type and flag accumulate text.
Printed Print(int type, const std::string &image, bool noFail) {
    // Static, so the pointer given to TOOL_SetNoFail stays valid after Print returns.
    static int anything = 1;
    if (noFail) {
        TOOL_SetNoFail(&anything);
    }
    const std::string textFile = "printed" + std::to_string(type) + (noFail ? "n" : "") + ".txt";
    char *report = nullptr;
    Printed printed;
    // The report pointer can come back null and is then read as empty.
    printed.result = TOOL_ParseSystemBinary(type, image.c_str(), textFile.c_str(), &report);
    printed.report = report != nullptr ? report : "";
    printed.text = TempDir::ReadFile(textFile);
    return printed;
}

// The sample's facts, worked out by hand from its lines.
TEST(Sample, CompilesToItsExpectedBytes) {
    CompileSession session;
    const auto out = session.CompileFile(kSample, 1);
    ASSERT_EQ(out.result, 0) << out.report;
    // Le16 and Le32 read little-endian values at byte offsets in the image.
    EXPECT_EQ(Le16(out.image, 71652), 0x0203);
    EXPECT_EQ(Le16(out.image, 23546), 63);
    EXPECT_EQ(Le16(out.image, 72122), 40); // the line after END is not read
    EXPECT_EQ(Le16(out.image, 72124), 1);
    EXPECT_EQ(Le16(out.image, 72130), 4);
    EXPECT_EQ(Le16(out.image, 71600), 8);
    EXPECT_EQ(Le16(out.image, 34424), 0xFFFF);
    // 34424 and 34450 are 26 bytes, or 13 16-bit elements, apart. They hold 0xFFFF = -1 and 0xFFF2
    // = -14, the first and last values of the 14-value line printed below.
    EXPECT_EQ(Le16(out.image, 34450), 0xFFF2);
    EXPECT_EQ(Le32(out.image, 72220), 100000u);
    // 0xFFFFFF9C is -100 in 32-bit two's complement, which prints back as MIN_TARGETSIR_UNGUIDED
    // -100.
    EXPECT_EQ(Le32(out.image, 71564), 0xFFFFFF9Cu);
    EXPECT_EQ(out.image.substr(26702, 11), std::string("logids_all\0", 11));
    EXPECT_EQ(Le16(out.image, 27078), 2);
    EXPECT_EQ(Le16(out.image, 33698), 1);
    EXPECT_EQ(Le16(out.image, 33700), 1);
    EXPECT_EQ(out.image.substr(33757, 1), "\x42");
    EXPECT_EQ(out.image.substr(33761, 1), "\xe3");
    EXPECT_EQ(out.image.substr(33848, 1), "\x12");
    EXPECT_EQ(out.image.substr(33984, 1), "\x09");
    EXPECT_EQ(out.image.substr(33738, 1), "\x02");
    EXPECT_EQ(out.image.substr(33706, 5), std::string("\x03\x01\x02\x03\xf7", 5));
    const auto dep = session.CompileFile(kSample, 2);
    // 0xFFFB is -5, which the type 6 print shows as FREQ_DAC_SHIFT -5.
    EXPECT_EQ(Le16(dep.image, 14), 0xFFFB);
    EXPECT_EQ(Le16(dep.image, 530), 1000);
}

TEST(PrintBack, BannersRowSetsAndFailures) {
    CompileSession session;
    const auto ind = session.CompileFile(kSample, 1);
    const auto dep = session.CompileFile(kSample, 2);
    const std::string indFile = session.Write("ind.bin", ind.image).string();
    const std::string depFile = session.Write("dep.bin", dep.image).string();

    // Every row has its print form, so a complete image prints without
    // no-fail: the strict walk reaches the last row and prints what no-fail does.
    const auto strict = Print(5, indFile, false);
    EXPECT_EQ(strict.result, 0) << strict.report;
    // 72240 is the independent image size that the later tests assert.
    EXPECT_TRUE(Contains(strict.report, "Bytes Read: 72240\n")) << strict.report;
    EXPECT_FALSE(Contains(strict.report, "key_process[")) << strict.report;
    EXPECT_FALSE(Contains(strict.report, "PrepareLines() failed")) << strict.report;

    // The banner rule is "//" followed by 78 asterisks.
    const std::string rule = "//" + std::string(78, '*');
    const auto five = Print(5, indFile, true);
    EXPECT_EQ(five.text, strict.text);
    // rfind with position 0 only matches at the start, so this tests that the text begins with the
    // banner.
    EXPECT_EQ(five.text.rfind("\n" + rule + "\n//  Independent System Parameters\n" + rule + "\n", 0), 0u);
    for (const char *line :
         {"SYSPARM_FILE_VERSION\t0x203\n", "FRAME_CNT\t0x3f\n", "RXSAMP_CNT\t0x28\n",
          "TXPWR_CUTBACK\t1\t2\t3\t4\n", "MIN_TARGETSIR_UNGUIDED\t-100\n", "AP_SLEEP_TIME\t0x186a0\n",
          "TEST_FREQ_GSM\t1\t2\t3\t4\t5\t6\t7\t8\n",
          "BFI_SNR_TH_DB16_WHOLE_SET\t-1\t-2\t-3\t-4\t-5\t-6\t-7\t-8\t-9\t-10\t-11\t-12\t-13\t-14\n",
          "MS_OPMODE\tGPRS_CLASS_B\n", "MS_PREF_SERVICE\tPACKET_SWITCHED\n", "FFS_SD_SLOT_NUM\t0x02\n",
          "LDO_IO_VALUE\t0x42\t// IOLDO\n", "LDO_AX1_VALUE\t0x3\t// SIM LDO\n",
          "\n//*********************** LDO_SETTINGS ******************************\n//   "
          "V_OUT\nLDO_AN1AN2_VALUE\t0x0\t// AN1 and AN2\n",
          "\n//------------------------------------------------------\n//  SIM Profile\n//----"
          "--------------------------------------------------\nSIM_PROFILE\t0x1\t0x2\t0x3\t\n\n"}) {
        EXPECT_TRUE(Contains(five.text, line)) << line;
    }
    // These names are not printed for this image.
    for (const char *absent : {"ACTIVE_CINDEX_LIMIT", "FREQ_DAC_SHIFT\t", "PMU_REG_", "PMU_USB_RC_CURRENT",
                               "DEFAULT_ENABLED_LOGIDS", "IMEI_TAC", "CDAC\t"}) {
        EXPECT_FALSE(Contains(five.text, absent)) << absent;
    }

    const auto six = Print(6, depFile, true);
    EXPECT_EQ(six.text.rfind("\n" + rule + "\n//  Dependent System Parameters\n" + rule + "\n", 0), 0u);
    EXPECT_TRUE(Contains(six.text, "FREQ_DAC_SHIFT\t-5\n"));
    EXPECT_TRUE(Contains(six.text, "FREQ_DAC_ZERO\t1000\n"));
    EXPECT_FALSE(Contains(six.text, "SYSPARM_FILE_VERSION"));
    // Print-back appends.
    EXPECT_EQ(Print(6, depFile, true).text, six.text + six.text);
}

TEST(PrintBack, WholeAreaAndNamesOutsideTheirLists) {
    CompileSession session;
    const auto area = session.CompileFile(kSample, 3);
    std::string image = area.image;
    // The whole area is 0x420000 bytes, and its first 72240 bytes are the independent image.
    ASSERT_EQ(image.size(), 0x420000u);
    const auto seven = Print(7, session.Write("area.bin", image).string(), true);
    EXPECT_EQ(seven.result, 0) << seven.report;              // every row prints, dependent ones too
    EXPECT_FALSE(Contains(seven.text, "System Parameters")); // no banner for the whole area
    EXPECT_TRUE(Contains(seven.text, "FREQ_DAC_SHIFT\t-5\n"));
    EXPECT_TRUE(Contains(seven.text, "SYSPARM_FILE_VERSION\t0x203\n"));
    EXPECT_FALSE(Contains(seven.text, "ACTIVE_CINDEX_LIMIT"));

    // A stored value outside a name list prints nothing.
    std::string independent = image.substr(0, 72240);
    // Byte 33700 held 1 in the sample; 5 is outside the name list for that row.
    independent[33700] = 5;
    const auto five = Print(5, session.Write("odd.bin", independent).string(), true);
    EXPECT_FALSE(Contains(five.text, "MS_PREF_SERVICE"));
    EXPECT_TRUE(Contains(five.text, "MS_OPMODE\tGPRS_CLASS_B\n"));
}

// SIM_PROFILE prints one value for each of its count bytes, also past the
// 30 a compile stores (the bytes after them are still inside the image).
TEST(PrintBack, SimProfileFollowsItsCountByte) {
    CompileSession session;
    std::string image = session.Compile("SIM_PROFILE 1 2 3\n", 1, true).image;
    ASSERT_EQ(image.size(), 72240u);
    const std::string profile = "SIM_PROFILE\t";
    struct Case {
        uint8_t count;
        const char *line;
    };
    const Case cases[] = {
        {0, "SIM_PROFILE\t\n\n"},
        {2, "SIM_PROFILE\t0x1\t0x2\t\n\n"},
        {32, "SIM_PROFILE\t0x1\t0x2\t0x3\t0x4\t0x5\t0x6\t0x7\t0x8\t0x9\t0xa\t0xb\t0xc\t0xd\t0xe\t0xf\t0x10\t"
             "0x11\t0x12\t0x13\t0x14\t0x15\t0x16\t0x17\t0x18\t0x19\t0x1a\t0x1b\t0x1c\t0x1d\t0x1e\t0x1f\t0x20"
             "\t\n\n"},
    };
    for (std::size_t i = 0; i < 32; ++i) {
        // Bytes 33707 onward hold 1..32, so each printed value equals its position.
        image[33707 + i] = static_cast<char>(i + 1);
    }
    for (const auto &c : cases) {
        // Byte 33706 is the count byte, and each case rewrites only this byte.
        image[33706] = static_cast<char>(c.count);
        const std::string file = session.Write("sim" + std::to_string(c.count) + ".bin", image).string();
        const auto printed = Print(5, file, true);
        const auto at = printed.text.rfind(profile); // the file grows with each print
        ASSERT_NE(at, std::string::npos) << int{c.count};
        EXPECT_EQ(printed.text.substr(at, std::strlen(c.line)), c.line) << int{c.count};
    }
}

TEST(PrintBack, FileProblems) {
    CompileSession session;
    // 5000 bytes of 0x01 is too short for type 6, which answers 203, reports the bytes read and
    // writes no text.
    const std::string shortFile = session.Write("short.bin", std::string(5000, '\x01')).string();
    const auto shortRead = Print(6, shortFile, true);
    EXPECT_EQ(shortRead.result, 203);
    EXPECT_TRUE(Contains(shortRead.report, "Bytes Read: 5000\n"));
    EXPECT_EQ(shortRead.text, "");

    // Load type 9 is unknown here, so the result is 200. The message goes to the text file behind
    // "// " and into the report.
    const auto unknown = Print(9, shortFile, false);
    EXPECT_EQ(unknown.result, 200);
    const std::string message = "TOOL_ParseSystemBinary(\n  9,\n  " + shortFile +
                                ",\n  printed9.txt)\nNo appropriate 'loadType' set.\nIMG file not read into "
                                "memory.\nBIN --> TXT conversion is NOT possible...return ERROR\n";
    EXPECT_EQ(unknown.text, "// " + message);
    EXPECT_TRUE(Contains(unknown.report, message));
    // The message is formatted in full, however long the names.
    const std::string longName = [] {
        std::string name;
        // 600 "./" pieces make a 1,209-character path that still names short.bin.
        for (int i = 0; i < 600; ++i) {
            name += "./";
        }
        return name + "short.bin";
    }();
    const auto longUnknown = Print(9, longName, false);
    EXPECT_EQ(longUnknown.result, 200);
    const std::string longMessage =
        "TOOL_ParseSystemBinary(\n  9,\n  " + longName +
        ",\n  printed9.txt)\nNo appropriate 'loadType' set.\nIMG file not read into "
        "memory.\nBIN --> TXT conversion is NOT possible...return ERROR\n";
    // The second message is appended to the same printed9.txt, after the first.
    EXPECT_EQ(longUnknown.text, unknown.text + "// " + longMessage);
    EXPECT_TRUE(Contains(longUnknown.report, longMessage));
    // 201 for a missing image, and 202 for a text path in a folder that does not exist.
    EXPECT_EQ(Print(5, "missing.bin", false).result, 201);
    char *report = nullptr;
    EXPECT_EQ(TOOL_ParseSystemBinary(5, shortFile.c_str(), "no/such/folder/x.txt", &report), 202);
    // A text that cannot be written in full is no success.
    const std::string image = session.Write("whole.bin", session.CompileFile(kSample, 1).image).string();
    // /dev/full fails every write for lack of space, so a full-size print returns 205.
    EXPECT_EQ(TOOL_ParseSystemBinary(5, image.c_str(), "/dev/full", &report), 205);
}

// The text is never appended to the image, whatever name reaches it.
TEST(PrintBack, RefusesToAppendToItsImage) {
    CompileSession session;
    const std::string image = session.CompileFile(kSample, 1).image;
    session.Write("s.bin", image);
    // Each alternate name the helper gives for s.bin is tried as the text file.
    for (const auto &[kind, text] : OtherNamesOf("", "s.bin")) {
        session.Write("s.bin", image); // in place: the links stay
        char *report = nullptr;
        EXPECT_EQ(TOOL_ParseSystemBinary(5, "s.bin", text.c_str(), &report), 202) << kind;
        const std::string said = report != nullptr ? report : "";
        EXPECT_TRUE(Contains(said, "ERROR: text file " + text.string() + " is the image file s.bin"))
            << kind << said;
        // The refusal happens before writing, so the image bytes are unchanged.
        EXPECT_TRUE(TempDir::ReadFile("s.bin") == image) << kind;
    }
}

// Compile, print and compile the print again. A printed independent image
// never compiles back without no-fail: the lines of forms the format fixes
// fail (here CLASS_CRYPTO without a flag comes first). With no-fail exactly
// these lines are reported, and the image comes back but for the listed rows.
TEST(PrintBack, RoundTrip) {
    CompileSession session;
    const auto first = session.CompileFile(kSample, 1);
    ASSERT_EQ(first.result, 0) << first.report;
    const auto printed = Print(5, session.Write("first.bin", first.image).string(), false);
    ASSERT_EQ(printed.result, 0) << printed.report;

    const auto strict = session.Compile(printed.text, 1, false);
    EXPECT_EQ(strict.result, 1);
    EXPECT_TRUE(Contains(strict.report, "\", line 7, Token 1 -- Too few parameters, minimum = 1.\n"))
        << strict.report;
    EXPECT_TRUE(strict.image.empty());

    // With no-fail the same text still returns 1 but yields a full 72240-byte image.
    const auto second = session.Compile(printed.text, 1, true);
    EXPECT_EQ(second.result, 1);
    std::set<std::string> failing = {
        // Values whose print form does not compile back: no name, flag or
        // bit set, no chip, a value outside the row's bounds.
        "AUDIO_PARM_MAGIC", "CLASS_CRYPTO", "CHANNEL_MODE", "MANUFACTURER_NAME", "MODEL_NAME", "RFIC",
        "TX_TRDR0",
        // Conditional rows: the sample names no chip that allows them.
        "CDAC_MASK", "CDAC_SHIFT", "MON_AFC_TIME", "MON_RF1_TIME", "MON_SHUTDOWN_TIME", "RF_AFC",
        "RF_AFC_COARSE", "RF_AFC_SHIFT", "RF_INTERSLOT_RAMP_8PSK", "RF_SHUTDOWN", "RF_TXIFRAMPUP_8PSK",
        "RF_TXIFRAMPUP_GMSK", "RX_AFC_TIME", "RX_RF1_TIME", "RX_RF_INIT_TIME", "RX_RF_INIT_VAL",
        "RX_SHUTDOWN_TIME", "TXPLL_OFFSET", "TX_2SLOT_ACTION_SEQ", "TX_3SLOT_ACTION_SEQ",
        "TX_4SLOT_ACTION_SEQ", "TX_AFC_TIME", "TX_GMSK_INTRSLOTDN_ADJUST", "TX_GMSK_INTRSLOTUP_ADJUST",
        "TX_GMSK_RAMPDN_TIME", "TX_INTRSLOTRDN_TIME", "TX_INTRSLOTRUP_TIME", "TX_MODE", "TX_OLC_PARM",
        "TX_RF1_TIME", "TX_RF_INIT_B_MODE", "TX_RF_INIT_S_MODE", "TX_RF_INIT_TIME", "TX_RF_PLL1_TIME",
        "TX_RF_PLL2_TIME", "TX_SHUTDOWN_TIME"};
    // Rows that the helper lists as never compiling back are expected to fail too.
    const std::set<std::string> never = NeverCompilingBack();
    failing.insert(never.begin(), never.end());
    // The report must name exactly this set of keywords, with nothing missing or extra.
    EXPECT_EQ(ProblemKeywords(second.report), failing);
    ASSERT_EQ(second.image.size(), 72240u) << second.report;
    const std::string a[] = {first.image};
    const std::string b[] = {second.image};
    // The two images may differ only in the bytes the shared exceptions allow.
    ExpectRoundTripDifferences(SharedRoundTripExceptions(), a, b, "sample round trip");
}

TEST(ParmAccess, GetSetAndOptions) {
    CompileSession session;
    const auto ind = session.CompileFile(kSample, 1);
    const std::string indFile = session.Write("ind.bin", ind.image).string();
    // Loads the independent image that the get, set and write calls below work on.
    ASSERT_EQ(TOOL_ReadBinary(1, indFile.c_str()), 0);

    std::array<uint8_t, 5000> value{};
    uint8_t format = 0;
    uint8_t count = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    ASSERT_EQ(TOOL_GetParm("SYSPARM_FILE_VERSION", &format, &count, &lo, &hi, value.data()), 0);
    // Format 1 is a 16-bit unsigned value here, with bounds 0..65535.
    EXPECT_EQ(format, 1);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 65535);
    EXPECT_EQ(value[0] | (value[1] << 8), 0x0203);
    ASSERT_EQ(TOOL_GetParm("TEST_FREQ_GSM", &format, &count, &lo, &hi, value.data()), 0);
    EXPECT_EQ(count, 8);
    // value[14] is the low byte of the eighth 16-bit element (7 × 2), which holds 8.
    EXPECT_EQ(value[14], 8);
    value.fill(0);
    ASSERT_EQ(TOOL_GetParm("LDO_IO_VALUE", &format, &count, &lo, &hi, value.data()), 0);
    // Format 5 is the one LDO_IO_VALUE reports, and the handler-row sets below use the same
    // number.
    EXPECT_EQ(format, 5);
    EXPECT_EQ(value[0], 0x42);
    // A handler row whose handler refuses the get: 1, and the buffer keeps the host's bytes.
    value.fill(0x5a);
    EXPECT_EQ(TOOL_GetParm("ECHO_DUAL_EC_BLOCKSIZE", &format, &count, &lo, &hi, value.data()), 1);
    EXPECT_EQ(value[0], 0x5a);
    EXPECT_EQ(TOOL_GetParm("nope", &format, &count, &lo, &hi, value.data()), 1);
    EXPECT_EQ(TOOL_GetParm(nullptr, &format, &count, &lo, &hi, value.data()), 1);

    // Binary sets of formats 1-4, 7 and 8, without range checks.
    struct Set {
        const char *keyword;
        uint8_t format;
        std::string bytes;
        int image;
        std::size_t offset;
    };
    // Formats 1–4 are u16, s16, u32 and s32; 7 and 8 are u16 and s16 arrays. TEST_FREQ_GSM takes
    // eight values, 9..16, and AMR_SNR_BIAS takes eight -1 values.
    const Set sets[] = {
        {"SYSPARM_FILE_VERSION", 1, "\x34\x12", 1, 71652},
        {"RXSAMP_CNT", 1, std::string("\x05\0", 2), 1, 72122},
        {"FREQ_DAC_SHIFT", 2, "\x40\xff", 2, 14},
        {"AP_SLEEP_TIME", 3, std::string("\0\0\0\0", 4), 1, 72220},
        {"MIN_TARGETSIR_UNGUIDED", 4, "\xfe\xff\xff\xff", 1, 71564},
        {"TEST_FREQ_GSM", 7, std::string("\x09\0\x0a\0\x0b\0\x0c\0\x0d\0\x0e\0\x0f\0\x10\0", 16), 1, 71586},
        {"AMR_SNR_BIAS", 8, std::string(16, '\xff'), 1, 34734},
    };
    for (const auto &s : sets) {
        std::string buffer = s.bytes;
        EXPECT_EQ(TOOL_SetParm(s.keyword, &s.format, buffer.data()), 0) << s.keyword;
    }
    const uint8_t wrongFormat = 2;
    uint8_t cdac[2] = {9, 9};
    // CDAC given format 2 is refused, and its dependent bytes at 5882 stay 0.
    EXPECT_EQ(TOOL_SetParm("CDAC", &wrongFormat, cdac), 1);
    ASSERT_EQ(TOOL_WriteBinary(1, "set1.bin"), 0);
    ASSERT_EQ(TOOL_WriteBinary(2, "set2.bin"), 0);
    const std::string set1 = TempDir::ReadFile("set1.bin");
    const std::string set2 = TempDir::ReadFile("set2.bin");
    for (const auto &s : sets) {
        // Each set's bytes must appear verbatim at its offset in the image it belongs to.
        EXPECT_EQ((s.image == 1 ? set1 : set2).substr(s.offset, s.bytes.size()), s.bytes) << s.keyword;
    }
    EXPECT_EQ(Le16(set2, 5882), 0); // CDAC unchanged

    // Handler rows: sets of these rows change nothing. 213 belongs to a row
    // without a handler, and every row has one (KeywordTable test): a handler
    // that refuses its text gives 1.
    const uint8_t handlerFormat = 5;
    char text[5000] = "GPRS_CLASS_C";
    // The set returns 0, but the later checks show the image is unchanged.
    EXPECT_EQ(TOOL_SetParm("MS_OPMODE", &handlerFormat, text), 0);
    std::strcpy(text, "MODEM");
    EXPECT_EQ(TOOL_SetParm("KEYMAP", &handlerFormat, text), 1);
    EXPECT_STREQ(text, "MODEM"); // the host's text is not written

    // Every set call restores the SIM profile bytes, also for unknown keywords.
    EXPECT_EQ(TOOL_SetParm("NOT_A_KEYWORD", &handlerFormat, text), 1);
    ASSERT_EQ(TOOL_WriteBinary(1, "set3.bin"), 0);
    const std::string set3 = TempDir::ReadFile("set3.bin");
    EXPECT_EQ(Le16(set3, 33698), 1);
    // The bytes at 33698 and 33706 after these calls, checked as written.
    EXPECT_EQ(set3.substr(33706, 17), std::string("\x03\x1f\x61\xbf\xf7\0\0\0\x0c\0\0\0\0\0\x0a\x0a\0", 17));

    std::array<char, 5000> options{};
    // The 'x' shows that the call clears the buffer, and 77 shows that it leaves the count alone.
    options[0] = 'x';
    uint8_t optionCount = 77;
    EXPECT_EQ(TOOL_GetParmOptions("LDO_IO_VALUE", &optionCount, options.data()), 0);
    EXPECT_EQ(options[0], '\0');
    EXPECT_EQ(optionCount, 77);
    // Rows without options and unknown names both return 1.
    EXPECT_EQ(TOOL_GetParmOptions("SYSPARM_FILE_VERSION", &optionCount, options.data()), 1);
    EXPECT_EQ(TOOL_GetParmOptions("nope", &optionCount, options.data()), 1);
}

} // namespace
} // namespace sysparm_test
