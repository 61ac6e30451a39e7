#include "console/DownloadArguments.h"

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

int FinishWithResultText(int result) { return FinishWithResult(result, sorvind::TOOL_GetResultStr(result)); }

} // namespace vrdn::console
