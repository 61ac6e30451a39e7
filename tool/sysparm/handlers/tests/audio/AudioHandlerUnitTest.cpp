// Handler calls the keyword table cannot produce: ids outside the audio
// range, and the table-start marks on the compiler state.
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "AudioParmHandler.h"
#include "CompilerState.h"
#include "KeywordIndex.h"
#include "TableStartHandler.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace vrdn::sysparm {
namespace {

// Gives the table row of a keyword; a keyword LookupKeyword does not find records a failure naming
// it and yields row 0.
uint16_t RowOf(const char *keyword) {
    uint16_t row = 0;
    EXPECT_NE(LookupKeyword(keyword, &row), 0) << keyword;
    return row;
}

// Five operations each get an id outside the audio range. The expected returns are 0 for parse,
// set and options and 2 for print and get, and only three messages appear: two naming the id, the
// last without one.
TEST(AudioHandler, IdsOutsideTheAudioRange) {
    auto state = std::make_unique<CompilerState>();
    const uint16_t row = RowOf("SPEAKER_PGA");
    char value[] = "7";
    // All eighteen tokens point at the same writable "7", so whatever slot the handler reads holds
    // a number.
    char *tokens[18];
    for (char *&token : tokens) {
        token = value;
    }
    int position = 0;
    // A real temporary file for the print call, closed by fclose when the test ends.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::tmpfile(), std::fclose);
    vrdn::testing::DescriptorCapture out(1);
    state->operation = PARMOP_PARSE;
    EXPECT_EQ(Process_AUDIO_PARM(*state, 620, row, tokens, 18, &position), 0);
    state->operation = PARMOP_SET;
    EXPECT_EQ(Process_AUDIO_PARM(*state, 1176, row, tokens, 18, &position), 0);
    state->operation = PARMOP_PRINT;
    // The file position staying 0 afterwards shows that print wrote nothing for the unknown id.
    EXPECT_EQ(Process_AUDIO_PARM(*state, 1176, row, nullptr, 0, file.get()), 2);
    state->operation = PARMOP_GET;
    EXPECT_EQ(Process_AUDIO_PARM(*state, 5, row, nullptr, 18, nullptr), 2);
    state->operation = PARMOP_OPTIONS;
    EXPECT_EQ(Process_AUDIO_PARM(*state, 622, row, nullptr, 0, nullptr), 0);
    EXPECT_EQ(out.Text(), "Invalid audio keyword 620\nInvalid audio keyword 1176\nInvalid audio keyword\n");
    EXPECT_EQ(std::ftell(file.get()), 0);
    // value_or(1) turns a missing word into a failure, so the check passes only when the word is
    // readable and zero.
    EXPECT_EQ(state->Independent().GetU16(44592 + 18).value_or(1), 0); // nothing stored
}

// Each start keyword must clear only its own table's counter and read count. The fill lambda first
// sets distinct nonzero values, so both a missed reset and a stray clear show.
TEST(TableStart, ResetsItsCountersAndReadCount) {
    auto state = std::make_unique<CompilerState>();
    state->operation = PARMOP_PARSE;
    const uint16_t calRow = RowOf("CAL_ADC_TEMP");
    const uint16_t pramRow = RowOf("PRAM_WRITE");
    const uint16_t txRow = RowOf("TX_DB_CONVERT");
    const auto fill = [&] {
        state->lists.command = 4;
        state->lists.wakeupStep = 5;
        state->lists.calAdcTemp = 6;
        state->lists.calAdcTemp2 = 7;
        for (auto &band : state->lists.txDbConvert) {
            band.fill(8);
        }
        state->readCounts[calRow] = 2;
        state->readCounts[pramRow] = 3;
        state->readCounts[txRow] = 4;
    };
    int position = 0;
    fill();
    EXPECT_EQ(Process_TABLE_START(*state, 1182, RowOf("CAL_ADC_TEMP_START"), nullptr, 0, &position), 0);
    EXPECT_EQ(state->lists.calAdcTemp, 0);
    EXPECT_EQ(state->readCounts[calRow], 0);
    // CAL_ADC_TEMP_START leaves the second calibration list and the read counts of other tables
    // alone.
    EXPECT_EQ(state->lists.calAdcTemp2, 7);
    EXPECT_EQ(state->readCounts[pramRow], 3);

    EXPECT_EQ(Process_TABLE_START(*state, 1176, RowOf("PRAM_WRITE_START"), nullptr, 0, &position), 0);
    EXPECT_EQ(state->lists.command, 0);
    EXPECT_EQ(state->readCounts[pramRow], 0);

    EXPECT_EQ(Process_TABLE_START(*state, 1177, RowOf("WAKEUP_STEP_START"), nullptr, 0, &position), 0);
    EXPECT_EQ(state->lists.wakeupStep, 0);
    EXPECT_EQ(state->readCounts[txRow], 4);

    // TX_DB_CONVERT_START clears the first two counters of every band. Both started at 8, so a sum
    // of 0 means each was reset.
    EXPECT_EQ(Process_TABLE_START(*state, 1185, RowOf("TX_DB_CONVERT_START"), nullptr, 0, &position), 0);
    for (const auto &band : state->lists.txDbConvert) {
        EXPECT_EQ(band[0] + band[1], 0);
    }
    EXPECT_EQ(state->readCounts[txRow], 0);

    // Refilling before the SET pass lets the following check see that a start line outside parsing
    // resets nothing.
    fill();
    state->operation = PARMOP_SET; // parse only
    EXPECT_EQ(Process_TABLE_START(*state, 1182, RowOf("CAL_ADC_TEMP_START"), nullptr, 0, &position), 0);
    EXPECT_EQ(state->lists.calAdcTemp, 6);
}

} // namespace
} // namespace vrdn::sysparm
