/*
 * Turns a numeric result code into a fixed English text by a linear search of a constant table of
 * code and text pairs. Codes absent from the table fall back to one generic text, including those
 * in the gaps between its ranges. Every returned pointer is a string literal with static storage,
 * so callers may keep it and must not free it.
 */
#include "sorvind/ToolResults.h"

namespace sorvind {

namespace {

struct ResultText {
    int code;
    const char *text;
};

// Codes fall in three groups: 0 and 1, 200 to 220, and 230 to 239. Lookup goes by value, so row
// order would matter only if a code appeared twice, and then the first row would win.
constexpr ResultText kResultTexts[] = {
    {0, "OK"},
    {1, "Error"},
    {200, "Invalid argument"},
    {201, "File open error"},
    {202, "File create error"},
    {203, "File read error"},
    {204, "File write error"},
    {205, "Internal error"},
    {206, "Include file error"},
    {207, "Invalid keyword"},
    {208, "Wrong number of parameters"},
    {209, "Invalid value"},
    {210, "COM port error"},
    {211, "Synchronization error"},
    {212, "Timeout"},
    {213, "Invalid image address"},
    {214, "Invalid IMEI - must be 14 digits"},
    {215, "Invalid MCC/MNC"},
    {216, "Wrong order of SIMLOCK codes"},
    {217, "Invalid IMSI"},
    {218, "System parameter warning"},
    {219, "System parameter error"},
    {220, "Operation canceled"},
    {230, "Secure loader command ID invalid"},
    {231, "Secure loader command format invalid"},
    {232, "Secure loader baud rate invalid"},
    {233, "Secure loader CRC error"},
    {234, "Secure loader memory alignment error"},
    {235, "Secure loader flash programming error"},
    {236, "Secure loader error"},
    {237, "Secure loader protocol error"},
    {238, "Secure loader command or response length error"},
    {239, "Secure loader file open error"},
};

} // namespace

// Scans every row until the codes match; for example, 221 matches no row and gets the fallback
// text.
const char *TOOL_GetResultStr(int result) {
    for (const ResultText &row : kResultTexts) {
        if (row.code == result) {
            return row.text;
        }
    }
    return "Unexpected result code returned";
}

} // namespace sorvind
