/*
 * Checks how SetParm tokenizes a value text read from a 5000-byte buffer. More than 500 tokens is
 * an error quoting the text in the host report, more than 255 only draws a warning, and the
 * tokenizer drops everything from // on. Each test loads the defaults or uses a fresh state and
 * reads the report after one call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CompilerState.h"
#include "ParmAccess.h"
#include "ParmImages.h"

namespace vrdn::sysparm {
namespace {

// An empty report comes back as null and is turned into an empty string here.
std::string Report(CompilerState &state) {
    const char *text = state.ReportForHost();
    return text != nullptr ? text : "";
}

std::string Values(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += " 1";
    }
    return text;
}

TEST(ParmAccessText, TokenCountsOfValueTexts) {
    CompilerState state;
    LoadDefaultSysparm(state);
    const uint8_t handler = 5;

    // 501 tokens, one over the limit, padded with NULs to the 5000 bytes SetParm reads.
    std::string over = Values(501);
    over.resize(5000, '\0');
    EXPECT_EQ(SetParm(state, "SIM_PROFILE", &handler, over.data()), 1);
    const std::string first = Report(state);
    // rfind at position 0 tests that the report begins with this text.
    EXPECT_EQ(first.rfind("ERROR: More than 500 tokens found in input string...\n       \" 1 1", 0), 0u)
        << first;

    state.ClearReport();
    // 300 tokens is over 255 but within 500, so the call succeeds and only warns.
    std::string many = Values(300) + "\n";
    many.resize(5000, '\0');
    EXPECT_EQ(SetParm(state, "SIM_PROFILE", &handler, many.data()), 0);
    EXPECT_EQ(Report(state), "WARNING: token_cnt=300 is greater than 0xff for key=\"SIM_PROFILE\"...\n"
                             "         token_cnt is currently limited to UInt8 for PARM_COMP processing,\n"
                             "         and the maximum allowable tokens is 500.\n");
}

TEST(ParmAccessText, TokenizerCutsAtLastLineFeedAndComment) {
    TokenList tokens{};
    int count = -1;
    char text[] = "a\tb // c d\nsecond line\n";
    EXPECT_EQ(TokenizeParmText(tokens, &count, text), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(tokens[1], "b");
    // A value text without an end: read up to the buffer's 5000 bytes only.
    CompilerState state;
    // No NUL and no line feed appear within the 5000 bytes; the call still returns 0.
    std::string unterminated(5000, 'x');
    const uint8_t handler = 5;
    EXPECT_EQ(SetParm(state, "MS_OPMODE", &handler, unterminated.data()), 0);
}

} // namespace
} // namespace vrdn::sysparm
