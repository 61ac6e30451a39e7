/*
 * Calls the token engine directly on a CompilerState. PrepareTokens must refuse a row index or
 * keyword id past its limits and write the reason to the report. ProcessToken must send a rejected
 * value to both stdout and the report when verbosity is 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CompilerState.h"
#include "KeywordIndex.h"
#include "ParmImages.h"
#include "TokenEngine.h"

namespace vrdn::sysparm {
namespace {

std::string Report(CompilerState &state) {
    const char *text = state.ReportForHost();
    return text != nullptr ? text : "";
}

TEST(TokenEngine, RefusesRowsAndIdsOutOfRange) {
    CompilerState state;
    int position = 0;
    // Row 1132 fails the key_index bound with result 9, even though the keyword id is within
    // range.
    EXPECT_EQ(PrepareTokens(state, 5, 1132, nullptr, 0, &position), 9);
    EXPECT_EQ(Report(state), "ERROR in PrepareTokens(): key_index(1132) > 1132 || keyword(5) > 1187.\n\n");
    state.ClearReport();
    uint16_t row = 0;
    ASSERT_EQ(LookupKeyword("MS_OPMODE", &row), 375);
    // With a real row, the report also dumps that row's table entry after the message.
    EXPECT_EQ(PrepareTokens(state, 1187, row, nullptr, 0, &position), 9);
    const std::string report = Report(state);
    EXPECT_EQ(
        report.rfind("ERROR in PrepareTokens(): key_index(" + std::to_string(row) +
                         ") > 1132 || keyword(1187) > 1187.\n{KS:MS_OPMODE, KW:375, U:3, M:0, RC:0, PC:1, "
                         "LO:0, UP:0, F:5, P:0x00000001}\n",
                     0),
        0u)
        << report;
}

TEST(TokenEngine, VerboseFailuresGoToStdoutAndReport) {
    CompilerState state;
    LoadDefaultSysparm(state);
    state.verbosity = 1;
    char keyword[] = "RXSAMP_CNT";
    char value[] = "99";
    char *tokens[] = {keyword, value};
    int position = 0;
    // Flushed first so that output buffered earlier is not captured.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ProcessToken(state, tokens, 2, &position), 6);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ProcessToken on RXSAMP_CNT failed with TOKENSTATUS_OUT_OF_RANGE_PARM");
    EXPECT_EQ(Report(state), "ProcessToken on RXSAMP_CNT failed with TOKENSTATUS_OUT_OF_RANGE_PARM\n");
    // The position moves past both tokens even though the value was rejected.
    EXPECT_EQ(position, 2);
    char good[] = "20";
    tokens[1] = good;
    EXPECT_EQ(ProcessToken(state, tokens, 2, &position), 0);
    uint16_t row = 0;
    ASSERT_NE(LookupKeyword("RXSAMP_CNT", &row), 0);
    EXPECT_EQ(state.readCounts[row], 1); // only the good line counts
}

} // namespace
} // namespace vrdn::sysparm
