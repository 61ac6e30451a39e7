/*
 * Small console helpers shared by the programs: a banner line, usage lines written in order, and a
 * final message that also turns a tool result into the exit code.
 */
#include "console/ConsoleOutput.h"

#include <cstdio>

namespace vrdn::console {

int FinishWithResult(int result, const char *text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
    // Any nonzero tool result, for example 209, becomes exit code 1, and 0 stays 0.
    return result == 0 ? 0 : 1;
}

void PrintBanner(const char *title) { std::printf("\nVeradyne %s version 1.0.0.0", title); }

void PrintLines(const char *const *lines, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::fputs(lines[i], stdout);
    }
    std::fflush(stdout);
}

} // namespace vrdn::console
