/*
 * Runs single-line sources through the whole compile and checks the result, a report fragment, and
 * the exact bytes at an independent-image offset from a no-fail compile. A second test checks that
 * SIM_PROFILE with 31 values stores none of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "CompileSession.h"

namespace sysparm_test {
namespace {

bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// One line each through the whole compile; bytes checked on the image
// written with no-fail.
TEST(SingleValueHandlers, ParseCases) {
    // bytes is a std::string built with explicit lengths, so embedded zero bytes are compared too;
    // a plain literal would end at its first zero.
    struct Case {
        const char *source;
        int result;
        const char *reportPart;
        std::size_t offset;
        std::string bytes;
    };
    // Several cases check bytes beside the target: LDO_AN1AN2_VALUE at 33754 and LDO_AX2_VALUE at
    // 33762 are eight bytes apart with zeros between. A rejected value leaves a set byte behind:
    // PMUID 256 leaves 0, and FFS_SD_SLOT_NUM x leaves 1.
    const Case cases[] = {
        {"PMU_REG_0x54_PWMLEDCTRL3 0x12\n", 0, "", 33847, std::string("\0\x12\0", 3)},
        {"PMU_REG_0x00_PMUID 255\nPMU_REG_0xDB_PDCMPSYN5 1\n", 0, "", 33763, "\xff"},
        {"PMU_REG_0xDB_PDCMPSYN5 1\n", 0, "", 33982, std::string("\x01\0", 2)},
        {"PMU_REG_0x00_PMUID 256\n", 1, "Token 2 -- Out-of-range parameter.", 33763, std::string("\0", 1)},
        {"LDO_AX1_VALUE 0xE3\n", 0, "", 33761, "\xe3"},
        {"LDO_AN1AN2_VALUE 7\nLDO_AX2_VALUE 8\n", 0, "", 33754, std::string("\x07\0\0\0\0\0\0\0\x08", 9)},
        {"PMU_USB_RC_CURRENT 9\n", 0, "", 33984, "\x09"},
        {"FFS_SD_SLOT_NUM 2\n", 0, "", 33738, "\x02"},
        {"FFS_SD_SLOT_NUM x\n", 1, "Token 2 -- Unrecognized parameter.", 33738, "\x01"},
        {"MS_OPMODE GPRS_CLASS_B\n", 0, "", 33698, std::string("\x01\0", 2)},
        {"MS_OPMODE GPRS_CLASS_D\n", 1, "line 1, Token 2 -- Unrecognized parameter.", 33698,
         std::string("\0\0", 2)},
        {"MS_PREF_SERVICE PACKET_SWITCHED\n", 0, "", 33700, std::string("\x01\0", 2)},
        {"MS_OPMODE GPRS_CLASS_C\nMS_PREF_SERVICE CIRCUIT_SWITCHED\n", 0, "", 33698,
         std::string("\x02\0\0\0", 4)},
        {"SIM_PROFILE 1 2 300\n", 1, "line 1, Token 4 -- Out-of-range parameter.", 33706,
         std::string("\x03\x01\x02\0\xf7", 5)},
        {"SIM_PROFILE 1 x 5\n", 1, "Token 3 -- Unrecognized parameter.", 33706,
         std::string("\x03\x01\x01\xbf", 4)},
        {"SIM_PROFILE 9\n", 0, "", 33706, std::string("\x01\x09\x61", 3)},
        {"SIM_PROFILE\n", 0, "", 33706, std::string("\0\x1f", 2)},
    };
    CompileSession session;
    for (const auto &c : cases) {
        const auto strict = session.Compile(c.source);
        EXPECT_EQ(strict.result, c.result) << c.source << strict.report;
        EXPECT_TRUE(Contains(strict.report, c.reportPart)) << c.source << strict.report;
        // Failing cases are compiled again too, so their expected bytes show what a rejected line
        // leaves in the image.
        const auto written = session.Compile(c.source, 1, true);
        ASSERT_EQ(written.image.size(), 72240u) << c.source;
        EXPECT_EQ(written.image.substr(c.offset, c.bytes.size()), c.bytes) << c.source;
    }
}

TEST(SingleValueHandlers, SimProfileOfThirtyOneValuesStoresNothing) {
    CompileSession session;
    std::string line = "SIM_PROFILE";
    for (int i = 0; i < 31; ++i) {
        line += " 5";
    }
    // No-fail is needed so that the image is written despite the count error.
    const auto out = session.Compile(line + "\n", 1, true);
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(Contains(out.report, "Token 30 -- Number of parameters for keyword is not 30."))
        << out.report;
    ASSERT_EQ(out.image.size(), 72240u);
    // None of these 16 bytes is 0x05, so not one of the 31 values was stored.
    EXPECT_EQ(out.image.substr(33706, 16),
              std::string("\x1e\x1f\x61\xbf\xf7\0\0\0\x0c\0\0\0\0\0\x0a\x0a", 16));
}

} // namespace
} // namespace sysparm_test
