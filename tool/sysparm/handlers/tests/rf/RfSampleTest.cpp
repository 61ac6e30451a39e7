#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RfSession.h"
#include "RoundTripExceptions.h"
#include "vrdn/testing/TempDir.h"

namespace sysparm_test {
namespace {

// The RF lines in front of the compiler's own sample (which ends with END).
std::string GrownSample() {
    return vrdn::testing::TempDir::ReadFile(RF_FIXTURES_DIR "/rf_sample.sys") +
           vrdn::testing::TempDir::ReadFile(SYSPARM_FIXTURES_DIR "/sample.sys");
}

// The sample's facts, worked out by hand from its lines.
TEST(RfSample, CompilesToItsExpectedBytes) {
    CompileSession session;
    const auto ind = session.Compile(GrownSample(), 1);
    ASSERT_EQ(ind.result, 0) << ind.report;
    ExpectBytes(ind.image,
                ("44344: 0B 00; 44444: 00 00; 23600: 10 32 04 00 00 00 00 00;"
                 "23624: 10 32 54 76 98 00 00 00; 24284: 64 00 47 01; 24316: 01 00;"
                 "27200: 01 00; 27504: 02 00; 28112: 04 00; 28416: 03 00; 28720: 05 00;"
                 "29024: 32 21; 29328: 01 00; 38896: FF 00 01 00 FF 00 01; 38936: FF 00 01;"
                 "38940: 00 00 00; 40988: 00 00 00 00 FF 00 01; 41084: FF 00 01 00 00 00 00;"
                 "2: 41 63 6D 65 20 4D 6F 62 69 6C 65 00; 17144: 00 00 00 01 01 00 00 00;"
                 "17152: 00 00 02 01 03 00 01 00; 23544: 0C 00; 23896: 00 00 00 80;"
                 // RF_WAKEUP_SIZE of the core sample shares the count word.
                 "24086: 07 00"),
                "independent facts");
    EXPECT_EQ(Le16(ind.image, 71652), 0x0203); // the core sample's lines are read too

    const auto dep = session.Compile(GrownSample(), 2);
    ASSERT_EQ(dep.result, 0) << dep.report;
    ExpectBytes(dep.image,
                ("2: 10 32 54 76 98 10 32 04 00; 5904: 07 00;"
                 "5894: 30 25 90 09 00 00 10 07 00; 5906: 00 00; 5884: 00 A0 C6 FF 12 34;"
                 "4916: FD; 532: 01 00 02 00 03 00"),
                "dependent facts");
}

// Moves the chip and type lines to the front: conditional rows print before them.
std::string ChipFirst(const std::string &text, std::string *chipLines) {
    std::istringstream lines(text);
    std::string line;
    std::string chip;
    std::string rest;
    while (std::getline(lines, line)) {
        const bool isChip = line.rfind("MSTYPE\t", 0) == 0 || line.rfind("RFIC\t", 0) == 0;
        (isChip ? chip : rest) += line + "\n";
    }
    if (chipLines != nullptr) {
        *chipLines = chip;
    }
    return chip + rest;
}

// The rows of the grown sample whose print-back does not come back, on top
// of the compiler's own sample's.
std::vector<RoundTripException> GrownExceptions(bool chipFirst) {
    std::vector<RoundTripException> list = {
        {"MANUFACTURER_NAME", 1, 2, 31, "a name with blanks prints as several values (3)"},
        {"MODEL_NAME", 1, 36, 31, "a name with blanks prints as several values (3)"},
        {"FREQ_IF", 1, 23712, 32, "obsolete rows are not printed"},
        {"TX_POWER_PARM value 4", 1, 28112, 2, "values 3 and 4 print in storage order"},
        {"TX_POWER_PARM value 3", 1, 28416, 2, "values 3 and 4 print in storage order"},
        {"TX_PROFILE_ and MIXED_TX_PROFILE_", 1, 29512, 1720, "printed with a band column (3)"},
        {"TX_GPIO_TXOFF_DELAY", 1, 31680, 96, "word 1 is not printed (5)"},
    };
    if (!chipFirst) {
        // Printed before RFIC, these conditional rows meet no chip (12).
        list.push_back({"TX_2SLOT/3SLOT/4SLOT_ACTION_SEQ", 1, 23632, 24, "printed before RFIC (12)"});
        list.push_back({"TX_OLC_PARM", 1, 27688, 304, "printed before RFIC (12)"});
        list.push_back({"TXOLC_CONVERT_8PSK", 2, 2580, 1792, "the dependent text names no chip (12)"});
        list.push_back({"checksum", 2, 5908, 2, "follows the bytes above"});
    }
    const auto shared = SharedRoundTripExceptions();
    list.insert(list.end(), shared.begin(), shared.end());
    return list;
}

// Printed back (types 5 and 6) and compiled again, as printed and with the
// MSTYPE and RFIC lines moved to the front (conditional rows print before
// them in table order). Without no-fail neither independent text compiles
// back; with no-fail exactly the lines below are reported, and the images
// come back but for the listed rows.
TEST(RfSample, RoundTrip) {
    std::set<std::string> alwaysFailing = NeverCompilingBack();
    alwaysFailing.insert({// No mode name, names with blanks.
                          "AUDIO_PARM_MAGIC", "MANUFACTURER_NAME", "MODEL_NAME",
                          // Conditional rows the chip does not allow.
                          "RX_RF_INIT_TIME", "RX_RF_INIT_VAL", "TX_MODE", "TX_RF_INIT_B_MODE",
                          "TX_RF_INIT_S_MODE", "TX_RF_INIT_TIME"});
    // Conditional rows the chip allows, printed before the RFIC line.
    const std::set<std::string> beforeRfic = {"CDAC_MASK",
                                              "CDAC_SHIFT",
                                              "MON_AFC_TIME",
                                              "MON_RF1_TIME",
                                              "RX_AFC_TIME",
                                              "RX_RF1_TIME",
                                              "TX_2SLOT_ACTION_SEQ",
                                              "TX_3SLOT_ACTION_SEQ",
                                              "TX_4SLOT_ACTION_SEQ",
                                              "TX_AFC_TIME",
                                              "TX_GMSK_INTRSLOTDN_ADJUST",
                                              "TX_GMSK_INTRSLOTUP_ADJUST",
                                              "TX_GMSK_RAMPDN_TIME",
                                              "TX_INTRSLOTRDN_TIME",
                                              "TX_INTRSLOTRUP_TIME",
                                              "TX_OLC_PARM",
                                              "TX_RF1_TIME",
                                              "TX_RF_PLL1_TIME",
                                              "TX_RF_PLL2_TIME"};
    struct Case {
        bool chipFirst;
        const char *independentFailure; // the strict compile's first report line part
        const char *dependentFailure;   // "" when the dependent text compiles back
        std::set<std::string> dependentFailing;
    };
    const Case cases[] = {
        {false,
         "\", line 20, Token 0 -- Parameter conflicts with RFIC parameter setting.\n",
         "\", line 12, Token 0 -- Parameter conflicts with RFIC parameter setting.\n",
         {"CDAC", "TXOLC_CONVERT_8PSK"}},
        {true, "\", line 1290, Token 0 -- Parameter conflicts with RFIC parameter setting.\n", "", {}},
    };
    CompileSession session;
    const auto ind = session.Compile(GrownSample(), 1);
    const auto dep = session.Compile(GrownSample(), 2);
    ASSERT_EQ(ind.result, 0) << ind.report;
    ASSERT_EQ(dep.result, 0) << dep.report;
    const std::string printedIndependent = PrintImage(session, 5, ind.image).text;
    const std::string printedDependent = PrintImage(session, 6, dep.image).text;
    for (const auto &c : cases) {
        const std::string what = c.chipFirst ? "chip lines first" : "as printed";
        std::string chip;
        const std::string chipFirst = ChipFirst(printedIndependent, &chip);
        EXPECT_EQ(chip, "MSTYPE\t\tHANDSET\nRFIC\tVDX5812\n");
        const std::string independentText = c.chipFirst ? chipFirst : printedIndependent;
        const std::string dependentText = c.chipFirst ? chip + printedDependent : printedDependent;

        const auto strictInd = session.Compile(independentText, 1);
        EXPECT_EQ(strictInd.result, 1) << what;
        EXPECT_NE(strictInd.report.find(c.independentFailure), std::string::npos) << what << strictInd.report;
        const auto strictDep = session.Compile(dependentText, 2);
        EXPECT_EQ(strictDep.result, *c.dependentFailure == '\0' ? 0 : 1) << what << strictDep.report;
        EXPECT_NE(strictDep.report.find(c.dependentFailure), std::string::npos) << what << strictDep.report;

        const auto ind2 = session.Compile(independentText, 1, true);
        const auto dep2 = session.Compile(dependentText, 2, true);
        std::set<std::string> failing = alwaysFailing;
        if (!c.chipFirst) {
            failing.insert(beforeRfic.begin(), beforeRfic.end());
        }
        EXPECT_EQ(ProblemKeywords(ind2.report), failing) << what;
        EXPECT_EQ(ProblemKeywords(dep2.report), c.dependentFailing) << what;
        const std::string a[] = {ind.image, dep.image};
        const std::string b[] = {ind2.image, dep2.image};
        ExpectRoundTripDifferences(GrownExceptions(c.chipFirst), a, b, what);
    }
}

} // namespace
} // namespace sysparm_test
