/*
 * Draws a spinner while a block is being sent and a dot when the block ends; the call count and
 * the next mark are file-level state shared by every call.
 */
#include "console/ProgressCallback.h"

#include <cstdio>

namespace vrdn::console {

namespace {
constexpr const char *kMarks[] = {"\b|", "\b/", "\b-", "\b\\"};
constexpr unsigned kCallsPerMark = 4;
unsigned calls = 0;
unsigned nextMark = 0;
} // namespace

void progressCallback(int blockDone) {
    // Block end: a backspace erases the spinner, the dot stays and a space follows for the next
    // mark to erase, and the counters restart at '|'.
    if (blockDone != 0) {
        std::fputs("\b", stdout);
        std::fputs(".", stdout);
        std::fputs(" ", stdout);
        calls = 0;
        nextMark = 0;
    } else {
        // Only every fourth chunk call turns the spinner: calls 0, 4 and 8 print marks, while
        // calls 1 to 3 print nothing.
        if (calls % kCallsPerMark == 0) {
            std::fputs(kMarks[nextMark], stdout);
            nextMark = (nextMark + 1) % (sizeof(kMarks) / sizeof(kMarks[0]));
        }
        ++calls;
    }
    std::fflush(stdout);
}

} // namespace vrdn::console
