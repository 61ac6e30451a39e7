#include <gtest/gtest.h>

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

// Printed back (types 5 and 6) and compiled again, the sample gives the same
// images but for these rows.
TEST(RfSample, RoundTrip) {
    std::vector<RoundTripException> exceptions = {
        {"MANUFACTURER_NAME", 1, 2, 31, true, "a name with blanks prints as several values (3)"},
        {"MODEL_NAME", 1, 36, 31, true, "a name with blanks prints as several values (3)"},
        {"TX_POWER_PARM value 4", 1, 28112, 2, true, "values 3 and 4 print in storage order"},
        {"TX_POWER_PARM value 3", 1, 28416, 2, true, "values 3 and 4 print in storage order"},
        {"TX_PROFILE_ and MIXED_TX_PROFILE_", 1, 29512, 1720, true, "printed with a band column (3)"},
        {"TX_GPIO_TXOFF_STATE", 1, 31648, 32, false, "word 1 is not printed"},
        {"TX_GPIO_TXOFF_DELAY", 1, 31680, 96, true, "word 1 is not printed"},
        {"TX_GPIO_SHUTDOWN_STATE", 1, 31776, 32, false, "word 1 is not printed"},
        {"TX_GPIO_SHUTDOWN_DELAY", 1, 31808, 96, false, "word 1 is not printed"},
        {"SMARTI_PM_LUXO", 1, 44348, 96, false, "no print form"},
        {"FREQ_IF", 1, 23712, 32, true, "obsolete rows are not printed"},
        {"RFIC", 1, 44344, 2, false, "no chip (0) prints an empty name"},
    };
    // The rows of the compiler's own sample, and the audio words every sample
    // without audio lines gets back derived.
    const auto shared = SharedRoundTripExceptions();
    exceptions.insert(exceptions.end(), shared.begin(), shared.end());
    CompileSession session;
    const auto ind = session.Compile(GrownSample(), 1);
    const auto dep = session.Compile(GrownSample(), 2);
    ASSERT_EQ(ind.result, 0) << ind.report;
    ASSERT_EQ(dep.result, 0) << dep.report;
    std::string chip;
    const std::string independentText = ChipFirst(PrintImage(session, 5, ind.image).text, &chip);
    EXPECT_EQ(chip, "MSTYPE\t\tHANDSET\nRFIC\tVDX5812\n");
    const std::string dependentText = chip + PrintImage(session, 6, dep.image).text;
    const auto ind2 = session.Compile(independentText, 1, true);
    const auto dep2 = session.Compile(dependentText, 2, true);
    std::string a[] = {ind.image, dep.image};
    std::string b[] = {ind2.image, dep2.image};
    MaskRoundTripExceptions(exceptions, a, b);
    ExpectOnlyChanged(a[0], b[0], {}, 1, "independent round trip");
    ExpectOnlyChanged(a[1], b[1], {}, 2, "dependent round trip");
}

} // namespace
} // namespace sysparm_test
