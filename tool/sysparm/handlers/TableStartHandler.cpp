/*
 * Resets a table's entry counters when its start mark is parsed, so the table's next line is
 * stored from entry 0 again. Process_TABLE_START looks the keyword id up in kTableStarts. It
 * zeroes either one counter or every cell of a 4 by 2 grid in state.lists. It then clears the
 * table keyword's read count when a keyword is named and LookupKeyword finds it.
 */
#include "TableStartHandler.h"

#include "KeywordIndex.h"
#include "ParseStatus.h"

namespace vrdn::sysparm {

namespace {
using Counter = uint16_t ListPositions::*;
using Grid = std::array<std::array<uint16_t, 2>, 4> ListPositions::*;

struct TableStart {
    int keywordId;
    Counter counter; // or null when the mark resets a grid
    Grid grid;
    const char *keyword; // whose read count is cleared, or null
};

// Ids run from 1176 to 1186, and only the last two entries use the grid field instead of a
// counter.
constexpr TableStart kTableStarts[] = {
    {1176, &ListPositions::command, nullptr, "PRAM_WRITE"},
    {1177, &ListPositions::wakeupStep, nullptr, nullptr},
    {1178, &ListPositions::sleepShutdownStep, nullptr, nullptr},
    {1179, &ListPositions::rxOffset, nullptr, "RX_OFFSET"},
    {1180, &ListPositions::txOffset, nullptr, "TX_OFFSET"},
    {1181, &ListPositions::prefChanMode, nullptr, "PREF_CHAN_MODE"},
    {1182, &ListPositions::calAdcTemp, nullptr, "CAL_ADC_TEMP"},
    {1183, &ListPositions::calAdcTemp2, nullptr, "CAL_ADC_TEMP2"},
    {1184, &ListPositions::calTempDelta, nullptr, "CAL_TEMP_DELTA"},
    {1185, nullptr, &ListPositions::txDbConvert, "TX_DB_CONVERT"},
    {1186, nullptr, &ListPositions::txolcConvert8psk, "TXOLC_CONVERT_8PSK"},
};
} // namespace

int Process_TABLE_START(CompilerState &state, int keywordId, uint16_t, char **, int, void *) {
    if (state.operation != PARMOP_PARSE) {
        return TOKENSTATUS_GOOD;
    }
    // The scan does not stop at a match, so an id listed twice would be reset twice; an unknown id
    // changes nothing.
    for (const TableStart &start : kTableStarts) {
        if (start.keywordId != keywordId) {
            continue;
        }
        if (start.counter != nullptr) {
            state.lists.*start.counter = 0;
        } else {
            for (auto &counters : state.lists.*start.grid) {
                counters.fill(0);
            }
        }
        uint16_t row = 0;
        if (start.keyword != nullptr && LookupKeyword(start.keyword, &row) != 0) {
            state.readCounts[row] = 0;
        }
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
