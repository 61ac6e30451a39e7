/*
 * Runs a mode-setter console program. It selects the mode-setter variant, and unless exactly two
 * arguments follow the program name it prints a banner and usage and returns 1. It then parses the
 * port and baud rate into a port record, prints the program's action text, and returns the exit
 * code FinishWithResultText makes from SetTargetMode's result.
 */
#include "ModeSetterProgram.h"

#include <cstdio>

#include "console/ConsoleArguments.h"
#include "console/ConsoleOutput.h"
#include "console/DownloadArguments.h"
#include "legacy/LegacySettings.h"
#include "legacy/SetTargetMode.h"

namespace vrdn::console {

namespace {
constexpr int kArgumentCount = 3;
} // namespace

int RunModeSetter(int argc, char **argv, const ModeSetterProgram &program) {
    // Chosen first so timeouts and traces use the mode-setter values even if an earlier run
    // selected another variant.
    legacy::UseVariant(legacy::kModeSetterVariant);
    if (argc != kArgumentCount) {
        PrintBanner(program.title);
        const char *const lines[] = {program.usage, "\n\tport:\t\tCOM port number",
                                     "\n\tbuadrate:\tBaudrate (for example 406k)"};
        PrintLines(lines);
        return 1;
    }
    ComPortRecord record{};
    // Parse failures return 1 without touching any port.
    if (!ReadPortAndSpeed(argv[1], argv[2], record)) {
        return 1;
    }
    std::printf("%s", program.action);
    // Flushed so the action text shows before the port work starts waiting.
    std::fflush(stdout);
    return FinishWithResultText(legacy::SetTargetMode(&record, program.mode));
}

} // namespace vrdn::console
