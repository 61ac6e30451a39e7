/*
 * Turns the port and speed arguments into a ComPortRecord: the port name is copied into the
 * record's field and the speed text becomes a speed code, where 0 means the text was not
 * recognised. The check stops at the first problem and prints the message the caller's rule gives
 * for it.
 */
#include "console/DownloadArguments.h"

#include <cstdio>

#include "console/ConsoleArguments.h"
#include "console/ConsoleOutput.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/ToolResults.h"

namespace vrdn::console {

ComPortRecord MakePortRecord(const char *port, size_t nameLimit, const char *speed) {
    ComPortRecord record{};
    CopyPortName(record.portName, port, nameLimit);
    record.speedCode = sorvind::TOOL_StrToComportBaudRate(speed);
    return record;
}

bool ReadPortAndSpeed(const char *port, const char *speed, ComPortRecord &record, const PortRule &rule) {
    if (!PortNameFits(port)) {
        std::printf("%s", rule.tooLong);
        return false;
    }
    // At most kPortNameField - 1 characters are copied, and the name has already passed
    // PortNameFits.
    record = MakePortRecord(port, kPortNameField - 1, speed);
    if (record.speedCode == 0) {
        std::printf("%s", rule.badSpeed);
        return false;
    }
    return true;
}

int FinishWithResultText(int result) { return FinishWithResult(result, sorvind::TOOL_GetResultStr(result)); }

} // namespace vrdn::console
